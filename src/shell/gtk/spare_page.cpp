// The spare note page. A sleeping note that wakes needs its page, and a web
// process to run it: starting that process is most of a wake from nothing,
// and loading the page in a running one most of the rest. So once a note has
// drawn, one note page is kept loaded in no window, showing nothing; the next
// note that wakes takes that view over and only tells its page which note to
// show, and another spare is loaded a while later. Once no note has needed a
// view for a while the spare goes too, so that the web process can end and
// give its memory back.

#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

using Host = GtkShell::Host;

constexpr gint64 kSpareLingerUs = 15 * G_USEC_PER_SEC;
constexpr const char* kSparePage = "quova://app/note.html";
// Told once the view has its window's size, so that the note's first frame is
// laid out at its own width. False from a page that is no spare (it cannot be).
constexpr const char* kShowNoteScript = "window.__quovaShowNote ? window.__quovaShowNote(%s) : false";

void drop_spare(GtkShell::Impl& impl) {
  Host* spare = impl.spare;
  if (!spare) return;
  if (spare->ready) tell_sleep_log("dropped", *spare);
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

void on_spare_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Its scripts have run: it can show a note.
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto& spare = *static_cast<Host*>(data);
  spare.ready = true;
  tell_sleep_log("loaded", spare);
}

struct ShowRequest {
  GtkShell::Impl* impl;
  std::uint64_t id;
  WebKitWebView* view;
};

void on_note_shown(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  const bool shown = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (shown) return;
  // A page that could not show the note (its process ended meanwhile) loads the note's own.
  Host* host = host_by_id(*request->impl, request->id);
  if (host && host->view == request->view) webkit_web_view_load_uri(host->view, host->address.c_str());
}

void show_note(Host& host) {
  const auto query = host.address.find('?');
  const Json search = query == std::string::npos ? std::string("?") : host.address.substr(query);
  const std::string text = search.dump(-1, ' ', true, Json::error_handler_t::replace);
  char* script = g_strdup_printf(kShowNoteScript, text.c_str());
  auto* request = new ShowRequest{host.impl, host.id, host.view};
  webkit_web_view_evaluate_javascript(host.view, script, -1, nullptr, nullptr, nullptr, on_note_shown, request);
  g_free(script);
}

void on_taken_view_sized(GtkWidget* view, GdkRectangle* allocation, gpointer data) {
  if (allocation->width <= 1 || allocation->height <= 1) return;
  auto& host = *static_cast<Host*>(data);
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_taken_view_sized), data);
  show_note(host);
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
  g_signal_connect(spare->view, "load-changed", G_CALLBACK(on_spare_load), spare);
  impl.spare = spare;
  impl.spare_see_through = see_through;
  webkit_web_view_load_uri(spare->view, kSparePage);
}

bool take_spare_page(GtkShell::Impl& impl, Host& host) {
  Host* spare = impl.spare;
  // A window not shown gets no size, which the page waits for.
  if (!spare || !spare->ready || !host.expected || !gtk_widget_get_mapped(host.window) ||
      impl.spare_see_through != draws_see_through(host))
    return false;
  impl.spare = nullptr;
  g_signal_handlers_disconnect_by_data(spare->view, spare);
  g_signal_handlers_disconnect_by_data(spare->content, spare);
  host.view = spare->view;
  host.content = spare->content;
  delete spare;
  bind_web_view(host);
  // WebKit hands the size on to the page as the view is allocated, before the
  // page hears which note to show.
  g_signal_connect_after(host.view, "size-allocate", G_CALLBACK(on_taken_view_sized), &host);
  place_web_view(impl, host, true);
  g_object_unref(host.view);  // held by the window from here
  return true;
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
