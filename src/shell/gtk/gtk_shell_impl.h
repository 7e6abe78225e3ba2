#pragma once
// The main-thread side of GtkShell: its windows, the shared web context and
// the parts built on GTK. Included by the shell's own sources only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shell/gtk/embedded_pages.h"
#include "shell/gtk/global_keys.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/tray.h"
#include "shell/gtk/tray_hosts.h"
#include "shell/key_tally.h"
#include "shell/sleep_policy.h"

namespace quova {

struct GtkShell::Host {
  GtkShell* shell = nullptr;
  std::string label;
  std::uint64_t id = 0;
  WindowOptions options;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  GdkEvent* last_press = nullptr;  // the view's last mouse button press: what a window move starts from
  bool pressed = false;            // that press has not been released yet
  // Where that press was let go, once it was: a page that hears of the press
  // only then still carries its window there.
  std::optional<GdkPoint> released_at{};
  // The page asked for a window move while that press is down: it begins
  // once the pointer has travelled past the drag threshold, so a press let go
  // where it was made never hands the pointer to the window manager.
  bool move_wanted = false;
  bool move_begun = false;     // the window manager was asked for that move
  GdkPoint pointer_at{};       // where the pointer was last seen during that press (root)
  guint32 pointer_time = 0;    // and when
  GdkPoint window_at_press{};  // where the window stood when it was pressed
  bool press_may_anchor_menu = false;  // no menu opened from that press, no key pressed since
  KeyTally keys{};  // the key presses handed to the view's page
  GtkShell::Impl* impl = nullptr;
  std::string address{};  // the page, loaded when its turn comes (page_loads.cpp)
  guint load_patience = 0;  // while loading: the timer after which it no longer holds others back
  bool ready = false;       // the view's page has drawn its first frame
  bool drawn = false;       // the window has drawn once (its picture, its paper colour or its page)

  // --- sleeping (sleeping_windows.cpp): only for windows opened with a picture
  std::optional<WindowPicture> expected{};  // what the page would show now; none: never sleeps
  bool asleep = false;                    // no view, none wanted: the picture shows
  cairo_surface_t* picture = nullptr;     // shown until the view's page has drawn
  WakeReason reason = WakeReason::Refresh;  // why it waits for a view
  bool holding = false;                   // input is held until the page has drawn
  std::vector<GdkEvent*> held{};          // that input, in order
  std::vector<std::pair<std::string, std::string>> held_events{};  // announcements for the page
  std::vector<std::function<void()>> after_held_events{};  // to run once those have reached the page
  bool held_elsewhere = false;            // some of that input was made in a window this one replaced
  bool handing_over = false;              // an event of that input is on its way to the view
  std::uint32_t buttons_handed = 0;       // presses and releases handed to the view's page
  std::uint32_t buttons_taken = 0;        // of those, how many the page is known to have taken
  gint64 used_at = 0;                     // last input or wake (monotonic µs)
  unsigned generation = 0;                // bumped by every wake: a sleep begun before it is dropped
  bool falling_asleep = false;
  int sleep_failures = 0;                 // pictures that could not be taken in a row
  bool top_pressed = false;               // a button pressed on the bare window is down
  int writing_scroll = 0;                 // how far its writing was scrolled when it last fell asleep

  // --- its own menu bar (window_menus.cpp)
  GtkWidget* box = nullptr;            // holds the bar above the view, for a window that has room for one
  GtkWidget* menu_bar = nullptr;
  GtkAccelGroup* menu_keys = nullptr;  // the bar's shortcuts, while it has one
};

// A window's own menu bar, as the program last described it for the label.
struct WindowMenu {
  TrayMenu menu;
  std::shared_ptr<std::function<void(const std::string&)>> chosen;
};

struct GtkShell::Impl {
  GtkShell* shell = nullptr;
  // Made with the first web view (start_web_engine): none while every window shows its picture.
  WebKitWebContext* context = nullptr;
  WebKitSettings* see_through_settings = nullptr;  // the drawing mode's, for see-through windows
  WebKitSettings* opaque_settings = nullptr;       // accelerated compositing off, for every other window
  bool see_through_compositing = true;             // the drawing mode composites see-through pages
  // Pages the end of the program asks once the input held for them has reached them, still to answer.
  std::size_t asks_after_held_input = 0;
  PageStore pages{embedded_pages()};
  std::map<std::uint64_t, Host*> hosts;  // by window id
  std::vector<Host*> views;              // live views, oldest first: the first is every new view's relative
                                         // (a window gets its view when its page's turn to load comes)
  bool reload_scheduled = false;
  std::vector<Host*> waiting;  // windows whose page has not started loading (nor has a view yet), oldest first
  std::vector<Host*> loading;  // the views whose page is loading now
  bool first_painted = false;  // a page has drawn: the others may load side by side
  bool pick_scheduled = false;
  std::map<std::string, std::unique_ptr<Tray>, std::less<>> trays;
  std::unique_ptr<GlobalKeys> keys;
  std::unique_ptr<TrayHosts> tray_hosts;
  std::map<std::string, WindowMenu, std::less<>> window_menus;  // by window label
  std::string last_dialog_folder;  // where the last file or folder dialog was answered; empty: none yet
  std::optional<PictureKeeper> keeper;  // how the program keys pictures; none: no window sleeps
  guint sleep_clock = 0;
  // A note page loaded in no window, that keeps the web process warm (spare_page.cpp).
  GtkShell::Host* spare = nullptr;
  bool spare_see_through = false;
  gint64 spare_unused_since = 0;  // no note has needed a view since (0: one has)
  int spare_wanted = 0;           // a note page drew: 1 for an opaque spare, 2 for a see-through one
  gint64 spare_wanted_at = 0;     // when (monotonic µs)
  // What a window that was made again (a layer change, a compositor coming or
  // going) held for its page, until the new window of its label takes it on.
  struct LeftInput {
    std::vector<GdkEvent*> held;
    std::vector<std::pair<std::string, std::string>> held_events;
    std::vector<std::function<void()>> after_held_events;
    bool focused = false;  // the user was at that window: the new one takes the focus
    guint expiry = 0;
  };
  std::map<std::string, LeftInput, std::less<>> left_input;  // by window label
  // Work that waits until the windows shown are on screen (GtkShell::after_first_paint).
  std::vector<std::function<void()>> after_first_paint;
  guint first_paint_patience = 0;
};

// Loads the web engine and makes the web context every view shares (its
// folders, the page scheme and its rules) and the views' settings, once.
void start_web_engine(GtkShell::Impl& impl);
// A window's web view, bound to its page channel and the navigation rules;
// drawn as for a see-through window or an opaque one as `see_through` says,
// else as the window is.
WebKitWebView* make_web_view(GtkShell::Host& host, GtkShell::Impl& impl,
                             std::optional<bool> see_through = std::nullopt);
// The window has drawn: once every shown window has, the work waiting for
// that is posted (gtk_windows.cpp).
void window_drawn(GtkShell::Impl& impl, GtkShell::Host& host);
// Posts that work now, drawn or not.
void run_after_first_paint(GtkShell::Impl& impl);
// Binds a view made for another host (the spare) to this one: its page calls, navigation and presses.
void bind_web_view(GtkShell::Host& host);
// Puts the host's view into its window (gtk_windows.cpp): a new one, or the spare's.
void place_web_view(GtkShell::Impl& impl, GtkShell::Host& host, bool spare = false);
// The window shows what is behind it: it was asked to be see-through and the
// screen is composited (gtk_windows.cpp).
bool draws_see_through(const GtkShell::Host& host);
// Makes the window's web view and puts it in the window (gtk_windows.cpp).
void attach_web_view(GtkShell::Impl& impl, GtkShell::Host& host);
// Loads the view's page once the pages before it have loaded (page_loads.cpp).
void queue_page_load(GtkShell::Impl& impl, GtkShell::Host& host, std::string address);
// The view's page has drawn its first frame: the next page may load.
void page_painted(GtkShell::Impl& impl, GtkShell::Host& host);
// A view going away: it no longer waits, nor holds the others back.
void forget_page_load(GtkShell::Impl& impl, GtkShell::Host& host);
// Starts the next waiting pages when their turn has come.
void load_next_pages(GtkShell::Impl& impl);
bool pointer_over(const GtkShell::Host& host);
// Shows the window in front with the focus, asked on the user's behalf (gtk_windows.cpp).
void present_now(GtkShell::Host& host);

// --- windows that sleep (sleeping_windows.cpp)
// A new window with a picture: takes the input it must hold while it wakes,
// and starts asleep when its picture is on disk; false when it needs its view now.
bool start_asleep(GtkShell::Impl& impl, GtkShell::Host& host);
void wake(GtkShell::Impl& impl, GtkShell::Host& host, WakeReason reason);
// How many windows that may sleep have a view now: the pool kLiveViews bounds.
std::size_t live_sleepers(const GtkShell::Impl& impl);
// The window's view was made; its page has drawn (input and held
// announcements are handed over).
void sleeper_view_attached(GtkShell::Impl& impl, GtkShell::Host& host, bool spare);
void sleeper_ready(GtkShell::Impl& impl, GtkShell::Host& host);
// Paints the picture of a window whose page does not show; false when it has none to show.
bool paint_picture(GtkShell::Host& host, cairo_t* cr);
// An announcement about to go out, as windows without a drawn page take it:
// a changed record has its picture checked, an effect wakes its window and
// waits for the page. True for a window whose page must not get it now.
void sleepers_hear(GtkShell::Impl& impl, const EventTarget& about, const std::string& event,
                   const std::string& payload);
bool held_for_page(const GtkShell::Host& host, const EventTarget& about);
// Every sleeping window checks its picture against the records anew.
void recheck_pictures(GtkShell::Impl& impl);
void forget_sleeper(GtkShell::Host& host);
// A window going away leaves what it holds for its page, and its focus, to a
// window of its label made again soon after; a new window takes that on.
void leave_held_input(GtkShell::Impl& impl, GtkShell::Host& host);
void take_left_input(GtkShell::Impl& impl, GtkShell::Host& host);
// A line of the account QUOVA_SLEEP_LOG asks for.
void tell_sleep_log(const char* what, const GtkShell::Host& host);
// The window of that id, if it is still there.
GtkShell::Host* host_by_id(GtkShell::Impl& impl, std::uint64_t id);

// --- the spare note page (spare_page.cpp)
// A note page has drawn: the web process is running, so a spare is cheap to
// have ready, drawn as a see-through window or an opaque one.
void keep_spare_page(GtkShell::Impl& impl, bool see_through);
// Ends the spare once no note has needed a view for a while, so that the web
// process can end. From the sleep clock.
void end_unused_spare(GtkShell::Impl& impl, bool notes_live);
// A waking window takes the spare's view, loaded and warm, and has its page
// show the window's note; false when there is no spare fit for the window
// (none loaded, or one drawn another way), which then loads its own page.
bool take_spare_page(GtkShell::Impl& impl, GtkShell::Host& host);
// Serves a quova://app/ request from the embedded pages.
void serve_page_request(WebKitURISchemeRequest* request, const PageStore& pages);

// Gives the window the menu bar described for its label (window_menus.cpp).
void apply_window_menu(GtkShell::Host& host, const WindowMenu& menu);
// Puts the window's web view into the window: under the menu bar when it has room for one.
void put_view_in_window(GtkShell::Host& host);

// Where a pointer event (a press, a release, a motion) happened on the screen, in whole pixels.
template <class PointerEvent>
GdkPoint root_point(const PointerEvent& event) {
  return {static_cast<gint>(std::lround(event.x_root)), static_cast<gint>(std::lround(event.y_root))};
}

// The view's pointer while a button is down (gtk_windows.cpp): its moves may
// begin the window move the page asked for, its release ends that wish.
void press_moved(GtkShell::Host& host, const GdkEventMotion& motion);
void press_released(GtkShell::Host& host, const GdkEventButton& release);

// Pops a page-described menu up at the pointer; `done` gets the chosen item's
// id as JSON text, or "null". Throws Error for a bad description.
void popup_page_menu(GtkShell::Host& host, const Json& description, std::function<void(std::string)> done);

}  // namespace quova
