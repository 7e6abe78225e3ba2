// The web side of the shell: one web context shared by every view (one web
// process for all of them), the quova:// page scheme, the navigation rules and
// the page channel's script message handler.

#include <malloc.h>

#include <cstdio>
#include <memory>

#include <libsoup/soup.h>

#include "core/error.h"
#include "shell/gtk/gtk_shell_impl.h"
#include "shell/gtk/web_engine.h"
#include "shell/page_serving.h"

namespace quova {

namespace {

using Host = GtkShell::Host;

constexpr const char* kScheme = "quova";
constexpr const char* kHost = "app";

// --- pages

void respond(WebKitURISchemeRequest* request, guint status, const char* reason, const std::string& mime,
             std::string body) {
  const auto size = static_cast<gint64>(body.size());
  GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), body.size()), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

bool is_page_address(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool ours = scheme && host && g_ascii_strcasecmp(scheme, kScheme) == 0 && g_ascii_strcasecmp(host, kHost) == 0;
  g_uri_unref(parsed);
  return ours;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const PageStore& pages = *static_cast<const PageStore*>(data);
  serve_page_request(request, pages);
}

// --- navigation

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* target = webkit_navigation_action_get_request(action);
    // Links, scripts and dropped files alike may not take a window off the program's pages.
    if (!is_page_address(webkit_uri_request_get_uri(target))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (host.last_press) gdk_event_free(host.last_press);
  host.last_press = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  host.pressed = true;
  ++host.buttons_handed;
  host.released_at.reset();
  host.move_wanted = false;
  host.move_begun = false;
  host.press_may_anchor_menu = true;
  gtk_window_get_position(GTK_WINDOW(host.window), &host.window_at_press.x, &host.window_at_press.y);
  host.pointer_at = root_point(*event);
  host.pointer_time = event->time;
  return FALSE;
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  host.press_may_anchor_menu = false;  // a menu now comes from the keyboard
  host.keys.press(event->time, event->hardware_keycode);
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& host = *static_cast<Host*>(data);
  host.keys.restart();
  host.buttons_handed = host.buttons_taken = 0;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  press_moved(*static_cast<Host*>(data), *event);
  return FALSE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  ++host.buttons_handed;
  const bool of_the_press = host.pressed && host.last_press && host.last_press->button.button == event->button;
  host.pressed = false;
  if (of_the_press) host.released_at = root_point(*event);
  press_released(host, *event);
  return FALSE;
}

gboolean on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<Host*>(data)->shell->reload_all_views();
  return FALSE;
}

// --- the page channel

// A page call's reply: answered from any thread, always delivered (and the
// toolkit objects released) on the main thread.
class PendingReply {
 public:
  PendingReply(GtkShell& shell, WebKitScriptMessageReply* reply, JSCContext* context)
      : shell_(shell), reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    auto release = [reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (shell_.on_main_thread()) {
      release();
    } else {
      shell_.post_main(release);
    }
  }

  static void send(const std::shared_ptr<PendingReply>& self, std::string text) {
    text = ascii_json(std::move(text));
    if (self->shell_.on_main_thread()) return self->deliver(std::move(text));
    self->shell_.post_main([self, text = std::move(text)]() mutable { self->deliver(std::move(text)); });
  }

 private:
  // A reply of megabytes (the whole library) leaves as much free memory behind
  // in the allocator's heap; it goes back to the system at once rather than
  // staying with the program for as long as it runs.
  static constexpr std::size_t kLargeReply = 1 << 20;

  // A large reply is made a script value in a script context of its own,
  // dropped as soon as the reply has left. In the context the call came in
  // by, which the engine keeps while pages keep calling, a copy of a 15 MB
  // list stayed for ten seconds and more after its page had it. The text's
  // bytes are handed over as they are (ASCII, see ascii_json), which took a
  // third of the time the C string took (24-31 ms against 64-87 ms for
  // 15 MB); the engine copies them into its string.
  void deliver(std::string text) {
    const bool large = text.size() >= kLargeReply;
    JSCContext* own = large ? jsc_context_new() : nullptr;
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(own ? own : context_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    if (!large) return;
    g_object_unref(own);
    std::string().swap(text);
    malloc_trim(0);
  }

  GtkShell& shell_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  std::string text;
  if (jsc_value_is_string(message)) {
    char* chars = jsc_value_to_string(message);
    text = chars ? chars : "";
    g_free(chars);
  }
  auto pending = std::make_shared<PendingReply>(*host.shell, reply, jsc_value_get_context(message));
  host.shell->channel().receive(host.label, text,
                                [pending](std::string reply_text) { PendingReply::send(pending, std::move(reply_text)); });
  return TRUE;  // we answer, now or later
}

// Counts the key presses the document has seen, before any handler of the
// page can stop one: what the program compares with the presses it handed on
// (Host::keys) before it asks the page for its pending saves. Likewise the
// mouse buttons pressed and let go (Host::buttons_handed), which the keys
// held after a click wait for (sleeping_windows.cpp).
constexpr const char* kKeyCountScript =
    "window.__quovaKeysSeen = 0;"
    "window.__quovaButtonsSeen = 0;"
    "window.addEventListener('keydown', () => { window.__quovaKeysSeen += 1; }, true);"
    "for (const name of ['pointerdown', 'pointerup'])"
    "  window.addEventListener(name, (e) => { if (e.pointerType === 'mouse') window.__quovaButtonsSeen += 1; }, true);";

void add_page_script(WebKitUserContentManager* content, const char* source) {
  const char* const pages_only[] = {"quova://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, pages_only, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

WebKitUserContentManager* make_content_manager(Host& host) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_page_script(content, bootstrap_script(host.shell->invoke_key(), host.label).c_str());
  add_page_script(content, kKeyCountScript);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quova", nullptr);
  return content;
}

}  // namespace

// The view's page calls, the navigation rules, its presses and its process's end.
void bind_web_view(Host& host) {
  g_signal_connect(host.content, "script-message-with-reply-received::quova", G_CALLBACK(on_page_call), &host);
  g_signal_connect(host.view, "decide-policy", G_CALLBACK(on_decide_policy), &host);
  g_signal_connect(host.view, "create", G_CALLBACK(refuse_new_window), &host);
  g_signal_connect(host.view, "button-press-event", G_CALLBACK(on_button_press), &host);
  g_signal_connect(host.view, "button-release-event", G_CALLBACK(on_button_release), &host);
  g_signal_connect(host.view, "motion-notify-event", G_CALLBACK(on_motion), &host);
  g_signal_connect(host.view, "key-press-event", G_CALLBACK(on_key_press), &host);
  g_signal_connect(host.view, "load-changed", G_CALLBACK(on_load_changed), &host);
  g_signal_connect(host.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &host);
}

void serve_page_request(WebKitURISchemeRequest* request, const PageStore& pages) {
  if (!is_page_address(webkit_uri_scheme_request_get_uri(request)))
    return respond(request, 404, "Not Found", "text/plain; charset=utf-8", "not found");
  auto name = page_file_for(webkit_uri_scheme_request_get_path(request));
  try {
    std::optional<PageFile> file = name ? pages.read(*name) : std::nullopt;
    if (!file) return respond(request, 404, "Not Found", "text/plain; charset=utf-8", "not found");
    respond(request, 200, "OK", file->mime, std::move(file->bytes));
  } catch (const std::exception& e) {
    respond(request, 500, "Internal Server Error", "text/plain; charset=utf-8", error_text(e));
  }
}

namespace {

WebKitWebContext* make_web_context(const PageStore& pages, const std::filesystem::path& data_dir) {
  const auto web = data_dir / "web";
  auto* data = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                        (web / "data").c_str(), "base-cache-directory",
                                                        (web / "cache").c_str(), nullptr));
  // WebKit's own memory-pressure settings are kept: a limit under what ten
  // notes take saved about 17 MiB but had the web process purge and rebuild at
  // every check, which doubled its idle CPU (bench/README.md).
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  g_object_unref(data);
  // Pages come from memory: no page cache, the smallest memory cache.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, kScheme, on_scheme_request, const_cast<PageStore*>(&pages), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  return context;
}

WebKitSettings* make_web_settings(bool accelerated_compositing) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(
      settings, accelerated_compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                        : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // What the pages never use costs nothing when it is off: each page would
  // otherwise keep a back-forward cache entry and its share of these engines.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, FALSE);
  if (const char* console = g_getenv("QUOVA_PAGE_CONSOLE"); console && *console == '1')
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  return settings;
}

}  // namespace

void start_web_engine(GtkShell::Impl& impl) {
  if (impl.context) return;
  load_web_engine();
  impl.context = make_web_context(impl.pages, impl.shell->app_data_dir());
  impl.see_through_settings = make_web_settings(impl.see_through_compositing);
  impl.opaque_settings = make_web_settings(false);
}

WebKitWebView* make_web_view(Host& host, GtkShell::Impl& impl, std::optional<bool> see_through) {
  start_web_engine(impl);
  host.content = make_content_manager(host);
  // Accelerated compositing is what keeps a see-through margin free of old
  // frames. An opaque window does not need it, and on a screen that nothing
  // composites it leaves patches of bare window colour wherever another
  // window or a menu uncovered the view, until the page draws again; drawn
  // without it, the view repaints what is uncovered and costs less memory.
  WebKitSettings* settings =
      see_through.value_or(draws_see_through(host)) ? impl.see_through_settings : impl.opaque_settings;
  // Every view after the first shares the first live view's web process.
  WebKitWebView* relative = impl.views.empty() ? nullptr : impl.views.front()->view;
  GObject* view = relative
                      ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relative,
                                              "user-content-manager", host.content, "settings", settings,
                                              nullptr))
                      : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl.context,
                                              "user-content-manager", host.content, "settings", settings,
                                              nullptr));
  g_object_unref(host.content);  // the view keeps it
  host.view = WEBKIT_WEB_VIEW(view);
  bind_web_view(host);
  return host.view;
}

}  // namespace quova
