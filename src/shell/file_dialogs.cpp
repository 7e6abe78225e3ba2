/*
 * Turns a page's dialog arguments into a FileDialogRequest and registers the two channel functions
 * that open dialogs through the shell. read_dialog_request checks each key through member, text_of
 * and filter_of, throwing Error that names the key; add_function turns that into an error reply
 * without opening a dialog, else hands the request to the shell, which answers later with the
 * chosen path or null.
 */
#include "shell/file_dialogs.h"

#include "core/error.h"

namespace quova {

namespace {

// A missing key and an explicit null both read as absent; arguments that are not an object make
// every key absent.
const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void bad(const char* key, const char* expected) {
  throw Error(std::string("invalid dialog argument `") + key + "`: expected " + expected);
}

std::string text_of(const Json& args, const char* key) {
  const Json* value = member(args, key);
  if (!value) return {};
  if (!value->is_string()) bad(key, "a string");
  return value->get<std::string>();
}

FileFilter filter_of(const Json& value) {
  if (!value.is_object()) bad("filters", "objects with a name and extensions");
  FileFilter filter;
  filter.name = text_of(value, "name");
  const Json* extensions = member(value, "extensions");
  if (!extensions || !extensions->is_array()) bad("filters", "objects with a name and extensions");
  for (const Json& extension : *extensions) {
    if (!extension.is_string() || extension.get<std::string>().empty()) bad("filters", "extensions as names");
    filter.extensions.push_back(extension.get<std::string>());
  }
  return filter;
}

void add_function(PageChannel& channel, Shell& shell, const char* name, FileDialogKind kind) {
  // The shell is captured by reference, so it must outlive every call made through the channel.
  channel.add_shell_function(name, [&shell, kind](const std::string& caller, const Json& args, Responder respond) {
    FileDialogRequest request;
    try {
      request = read_dialog_request(kind, args);
    } catch (const std::exception& e) {
      return respond(Reply::error(error_text(e)));
    }
    shell.file_dialog(caller, std::move(request), [respond](std::optional<std::string> path) {
      // The path is encoded as a JSON string, so quotes and backslashes are escaped; a cancel
      // answers the literal null.
      respond(Reply::result(path ? to_compact(Json(*path)) : "null"));
    });
  });
}

}  // namespace

FileDialogRequest read_dialog_request(FileDialogKind kind, const Json& args) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = text_of(args, "title");
  if (const Json* directory = member(args, "directory")) {
    if (!directory->is_boolean()) bad("directory", "a boolean");
    // A save dialog accepts a boolean here but drops it, so {"directory": true} on save gives
    // directory false.
    request.directory = kind == FileDialogKind::Open && directory->get<bool>();
  }
  // An open dialog never reads defaultPath, so a bad value there raises no error.
  if (kind == FileDialogKind::Save) request.default_name = text_of(args, "defaultPath");
  if (const Json* filters = member(args, "filters")) {
    if (!filters->is_array()) bad("filters", "an array");
    for (const Json& filter : *filters) request.filters.push_back(filter_of(filter));
  }
  return request;
}

void add_dialog_functions(PageChannel& channel, Shell& shell) {
  add_function(channel, shell, "shell:open_dialog", FileDialogKind::Open);
  add_function(channel, shell, "shell:save_dialog", FileDialogKind::Save);
}

}  // namespace quova
