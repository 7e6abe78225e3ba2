// The spare note page. A sleeping note that wakes needs its page, and a web
// process to run it: starting that process is most of a wake from nothing.
// So once a note has drawn, one note page is kept loaded in no window, which
// keeps the web process running and warm (its scripts compiled, its fonts
// read) for the next note that wakes. Once no note has needed a view for a
// while the spare goes too, so that the web process can end and give its
// memory back. (Taking the spare page over for the waking note, rather than
// loading the note's page beside it, measured faster but lost the keys held
// for it: WebKit settles a view's focus after the page shows, so the replayed
// press did not focus the writing.)

#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

using Host = GtkShell::Host;

constexpr gint64 kSpareLingerUs = 15 * G_USEC_PER_SEC;
constexpr const char* kSparePage = "quova://app/note.html";

void drop_spare(GtkShell::Impl& impl) {
  Host* spare = impl.spare;
  if (!spare) return;
  impl.spare = nullptr;
  g_signal_handlers_disconnect_by_data(spare->view, spare);
  g_signal_handlers_disconnect_by_data(spare->content, spare);
  gtk_widget_destroy(GTK_WIDGET(spare->view));
  g_object_unref(spare->view);
  delete spare;
}

gboolean on_spare_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  drop_spare(*static_cast<Host*>(data)->impl);
  return FALSE;
}

void on_spare_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  drop_spare(*static_cast<Host*>(data)->impl);
}

}  // namespace

void keep_spare_page(GtkShell::Impl& impl, bool see_through) {
  impl.spare_unused_since = 0;
  if (impl.spare && impl.spare_see_through == see_through) return;
  drop_spare(impl);
  auto* spare = new Host{impl.shell, "spare", 0, {}};
  spare->impl = &impl;
  make_web_view(*spare, impl, see_through);
  g_object_ref_sink(spare->view);  // in no window: held here
  // The spare has no window to take presses or report a crash for: it only loads.
  g_signal_handlers_disconnect_by_data(spare->view, spare);
  g_signal_handlers_disconnect_by_data(spare->content, spare);
  g_signal_connect(spare->view, "load-failed", G_CALLBACK(on_spare_failed), spare);
  g_signal_connect(spare->view, "web-process-terminated", G_CALLBACK(on_spare_terminated), spare);
  impl.spare = spare;
  impl.spare_see_through = see_through;
  webkit_web_view_load_uri(spare->view, kSparePage);
}

void end_unused_spare(GtkShell::Impl& impl, bool notes_live) {
  if (!impl.spare || notes_live) {
    impl.spare_unused_since = 0;
    return;
  }
  const gint64 now = g_get_monotonic_time();
  if (!impl.spare_unused_since) impl.spare_unused_since = now;
  if (now - impl.spare_unused_since >= kSpareLingerUs) drop_spare(impl);
}

}  // namespace quova
