// The order in which the windows' pages load. Every page runs in the one
// shared web process, which does one thing at a time: pages loaded all at once
// share it, and the first to show waits for all the others; even a web view
// that has not loaded anything yet costs that process work. So a window gets
// its web view only when its page's turn comes. The first page loads alone;
// once a page has drawn its first frame (the page says so) the next ones
// follow, a few at a time, so that one page's waits (for its data, for its
// frame) are another's work. The window under the pointer goes first,
// otherwise the newest window (the one in front, or the one the user just
// asked for). A page that fails to load, or never says it has drawn, holds
// the others back only for a while.

#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

using Host = GtkShell::Host;

constexpr guint kLoadPatienceMs = 3000;
constexpr std::size_t kLoadsAtOnce = 2;

// The most pressing first (the user reaching for a window, then an effect to
// play, then pictures to draw anew); among equals the window under the
// pointer, as the user sees it there, otherwise the newest.
std::optional<std::size_t> next_to_load(const GtkShell::Impl& impl) {
  std::vector<LoadCandidate> candidates;
  candidates.reserve(impl.waiting.size());
  for (const Host* host : impl.waiting) {
    const bool sleeps = host->expected.has_value();
    candidates.push_back({sleeps ? host->reason : WakeReason::Event, pointer_over(*host), sleeps});
  }
  return next_to_wake(candidates, live_sleepers(impl));
}

void start_next(GtkShell::Impl& impl);

// The page no longer holds the others back: drawn, failed, gone or too slow.
void done_loading(GtkShell::Impl& impl, Host& host) {
  if (host.load_patience) g_source_remove(host.load_patience);
  host.load_patience = 0;
  if (std::erase(impl.loading, &host) > 0) start_next(impl);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  done_loading(*host.impl, host);
  return FALSE;
}

bool start_one(GtkShell::Impl& impl) {
  const auto next = next_to_load(impl);
  if (!next) return false;
  const std::size_t at = *next;
  Host* host = impl.waiting[at];
  impl.waiting.erase(impl.waiting.begin() + static_cast<std::ptrdiff_t>(at));
  impl.loading.push_back(host);
  host->load_patience = g_timeout_add(kLoadPatienceMs, [](gpointer data) -> gboolean {
    auto& host = *static_cast<Host*>(data);
    host.load_patience = 0;
    done_loading(*host.impl, host);
    return G_SOURCE_REMOVE;
  }, host);
  // A waking note takes the spare page over when there is one; otherwise its own page loads.
  if (take_spare_page(impl, *host)) return true;
  attach_web_view(impl, *host);
  g_signal_connect(host->view, "load-failed", G_CALLBACK(on_load_failed), host);
  webkit_web_view_load_uri(host->view, host->address.c_str());
  return true;
}

void start_next(GtkShell::Impl& impl) {
  const std::size_t limit = impl.first_painted ? kLoadsAtOnce : 1;
  while (impl.loading.size() < limit && !impl.waiting.empty())
    if (!start_one(impl)) break;
}

}  // namespace

void queue_page_load(GtkShell::Impl& impl, Host& host, std::string address) {
  host.impl = &impl;
  host.address = std::move(address);
  impl.waiting.push_back(&host);
  // Windows opened together are all made before the first page is picked.
  if (!impl.pick_scheduled) {
    impl.pick_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
      auto& impl = *static_cast<GtkShell::Impl*>(data);
      impl.pick_scheduled = false;
      start_next(impl);
      return G_SOURCE_REMOVE;
    }, &impl, nullptr);
  }
}

void page_painted(GtkShell::Impl& impl, Host& host) {
  impl.first_painted = true;
  sleeper_ready(impl, host);
  done_loading(impl, host);
}

void load_next_pages(GtkShell::Impl& impl) { start_next(impl); }

bool pointer_over(const Host& host) {
  if (!gtk_widget_get_visible(host.window)) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  int left = 0, top = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(host.window), &left, &top);
  gtk_window_get_size(GTK_WINDOW(host.window), &width, &height);
  return left <= x && x < left + width && top <= y && y < top + height;
}

void forget_page_load(GtkShell::Impl& impl, Host& host) {
  std::erase(impl.waiting, &host);
  done_loading(impl, host);
}

}  // namespace quova
