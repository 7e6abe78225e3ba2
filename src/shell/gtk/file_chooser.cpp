// The native file and folder dialogs. GtkFileChooserNative hands the dialog to
// the desktop portal where one runs, and to GTK's own chooser otherwise.

#include <gtk/gtk.h>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

struct OpenChooser {
  GtkFileChooserNative* chooser = nullptr;
  DialogAnswer answer;
};

GtkFileFilter* native_filter(const FileFilter& filter) {
  GtkFileFilter* native = gtk_file_filter_new();
  gtk_file_filter_set_name(native, filter.name.c_str());
  for (const std::string& extension : filter.extensions) {
    // File systems here tell case apart; a backup saved as ".JSON" is still one.
    std::string pattern = "*.";
    for (char c : extension) {
      if (g_ascii_isalpha(c)) {
        pattern += '[';
        pattern += g_ascii_tolower(c);
        pattern += g_ascii_toupper(c);
        pattern += ']';
      } else {
        pattern += c;
      }
    }
    gtk_file_filter_add_pattern(native, pattern.c_str());
  }
  return native;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenChooser*>(data);
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = chosen;
      g_free(chosen);
    }
  }
  DialogAnswer answer = std::move(open->answer);
  g_object_unref(open->chooser);
  delete open;
  answer(std::move(path));
}

void show_chooser(GtkWindow* parent, const FileDialogRequest& request, DialogAnswer answer) {
  const bool save = request.kind == FileDialogKind::Save;
  GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = request.title.empty() ? (save ? "Save" : "Open") : request.title.c_str();
  auto* open = new OpenChooser{gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr),
                               std::move(answer)};
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->chooser), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.default_name.empty()) gtk_file_chooser_set_current_name(chooser, request.default_name.c_str());
  }
  for (const FileFilter& filter : request.filters) gtk_file_chooser_add_filter(chooser, native_filter(filter));
  g_signal_connect(open->chooser, "response", G_CALLBACK(on_response), open);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->chooser));
}

}  // namespace

void GtkShell::file_dialog(const std::string& parent, FileDialogRequest request, DialogAnswer answer) {
  post_main([this, parent, request = std::move(request), answer = std::move(answer)]() mutable {
    Host* host = host_of(parent);
    show_chooser(host ? GTK_WINDOW(host->window) : nullptr, request, std::move(answer));
  });
}

}  // namespace quova
