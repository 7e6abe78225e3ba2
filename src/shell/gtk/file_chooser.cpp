// The native file and folder dialogs: the desktop portal's where GTK would hand
// its dialogs to one (in a sandbox, or when asked to), else GTK's own chooser,
// made here so that a path typed into it is taken as typed.

#include <gtk/gtk.h>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

struct OpenChooser {
  GtkFileChooser* chooser = nullptr;
  GtkFileChooserNative* native = nullptr;  // the portal's dialog; else
  GtkWidget* dialog = nullptr;             // GTK's own
  DialogAnswer answer;
  bool directory = false;
  std::string* last_folder = nullptr;  // the shell's, which outlives every dialog
  std::optional<std::string> typed;    // a path typed and entered, taken as it stands
};

bool is_folder(const std::string& path) { return !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

// Where a dialog opens: where the last one was answered, while that folder is
// there, else the home folder; never the folder the program happened to be
// started from.
std::string start_folder(const std::string& last) {
  if (is_folder(last)) return last;
  return g_get_home_dir();
}

// The folder a chosen path leaves the next dialog in: a chosen folder itself,
// or the folder of a chosen file.
std::string folder_of_choice(const std::string& path, bool directory) {
  if (directory) return path;
  gchar* parent = g_path_get_dirname(path.c_str());
  std::string folder = parent;
  g_free(parent);
  return folder;
}

// GTK hands its dialogs to the portal in a sandbox or when GTK_USE_PORTAL=1.
bool portal_in_use() {
  const char* wanted = g_getenv("GTK_USE_PORTAL");
  return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) || (wanted && wanted[0] == '1');
}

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

// The answer to a path typed and entered. GTK's dialog checks an accepting
// answer against its own reading of the field, and may hold it back: this one
// is ours alone.
constexpr gint kTypedPathResponse = 1;

void finish(OpenChooser* open, gint response) {
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT || response == kTypedPathResponse) {
    if (open->typed) {
      path = open->typed;
    } else if (gchar* chosen = gtk_file_chooser_get_filename(open->chooser)) {
      path = chosen;
      g_free(chosen);
    }
    if (path) *open->last_folder = folder_of_choice(*path, open->directory);
  }
  DialogAnswer answer = std::move(open->answer);
  if (open->native) g_object_unref(open->native);
  if (open->dialog) gtk_widget_destroy(open->dialog);
  delete open;
  answer(std::move(path));
}

// The text of the location field as a path: absolute, from the home folder
// ("~/..."), or from the folder the chooser shows.
std::string typed_path(GtkFileChooser* chooser, const std::string& text) {
  std::string path = text;
  if (path == "~" || path.starts_with("~/")) path = g_get_home_dir() + path.substr(1);
  if (!g_path_is_absolute(path.c_str())) {
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    if (!folder) return {};
    gchar* joined = g_build_filename(folder, path.c_str(), nullptr);
    path = joined;
    g_free(joined);
    g_free(folder);
  }
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* clean = g_file_get_path(file);  // without "." and ".." steps or a trailing separator
  std::string out = clean ? clean : "";
  g_free(clean);
  g_object_unref(file);
  return out;
}

// Enter in the location field picks what was typed when it names a folder (in
// a folder dialog) or a file (in a file dialog) that is there. GTK would first
// take the completion its pop-up offers, or step into the folder, and wait for
// a second Enter.
gboolean on_location_event(GtkWidget* entry, GdkEvent* event, gpointer data) {
  if (event->type != GDK_KEY_PRESS) return FALSE;
  const guint key = event->key.keyval;
  if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter && key != GDK_KEY_ISO_Enter) return FALSE;
  auto* open = static_cast<OpenChooser*>(data);
  const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (text.empty()) return FALSE;
  const std::string path = typed_path(open->chooser, text);
  const bool wanted = open->directory ? g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)
                                      : g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
  if (path.empty() || !wanted) return FALSE;
  open->typed = path;
  // Answers and destroys the dialog: `open` is gone after this.
  gtk_dialog_response(GTK_DIALOG(open->dialog), kTypedPathResponse);
  return TRUE;
}

// The location field is made when the user starts typing; it is hooked the
// first time it takes the focus.
void on_focus(GtkWindow*, GtkWidget* widget, gpointer data) {
  // The location field only, not the search field beside it.
  if (!widget || g_strcmp0(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") != 0) return;
  if (g_object_get_data(G_OBJECT(widget), "quova-location")) return;
  g_object_set_data(G_OBJECT(widget), "quova-location", widget);
  g_signal_connect(widget, "event", G_CALLBACK(on_location_event), data);
}

OpenChooser* own_dialog(GtkWindow* parent, const char* title, GtkFileChooserAction action, bool save) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* open = new OpenChooser;
  open->dialog = dialog;
  open->chooser = GTK_FILE_CHOOSER(dialog);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     finish(static_cast<OpenChooser*>(data), response);
                   }),
                   open);
  if (!save) g_signal_connect(dialog, "set-focus", G_CALLBACK(on_focus), open);
  return open;
}

OpenChooser* portal_dialog(GtkWindow* parent, const char* title, GtkFileChooserAction action) {
  auto* open = new OpenChooser;
  open->native = gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  open->chooser = GTK_FILE_CHOOSER(open->native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->native), TRUE);
  g_signal_connect(open->native, "response", G_CALLBACK(+[](GtkNativeDialog*, gint response, gpointer data) {
                     finish(static_cast<OpenChooser*>(data), response);
                   }),
                   open);
  return open;
}

void show_chooser(GtkWindow* parent, const FileDialogRequest& request, DialogAnswer answer, std::string& last_folder) {
  const bool save = request.kind == FileDialogKind::Save;
  GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = request.title.empty() ? (save ? "Save" : "Open") : request.title.c_str();
  OpenChooser* open = portal_in_use() ? portal_dialog(parent, title, action) : own_dialog(parent, title, action, save);
  open->answer = std::move(answer);
  open->directory = !save && request.directory;
  open->last_folder = &last_folder;
  GtkFileChooser* chooser = open->chooser;
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, start_folder(last_folder).c_str());
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.default_name.empty()) gtk_file_chooser_set_current_name(chooser, request.default_name.c_str());
  }
  for (const FileFilter& filter : request.filters) gtk_file_chooser_add_filter(chooser, native_filter(filter));
  if (open->native) {
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->native));
  } else {
    gtk_window_present(GTK_WINDOW(open->dialog));
  }
}

}  // namespace

void GtkShell::file_dialog(const std::string& parent, FileDialogRequest request, DialogAnswer answer) {
  post_main([this, parent, request = std::move(request), answer = std::move(answer)]() mutable {
    Host* host = host_of(parent);
    show_chooser(host ? GTK_WINDOW(host->window) : nullptr, request, std::move(answer), impl_->last_dialog_folder);
  });
}

}  // namespace quova
