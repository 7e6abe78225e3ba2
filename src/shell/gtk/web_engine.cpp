// The web engine (WebKitGTK, with its JavaScriptCore and libsoup) is loaded
// when the first web view is made, not when the program starts. Linked in,
// the loader maps and relocates it and the hundred libraries it pulls in
// before main() runs, which was most of the time before the first note
// showed; notes that start asleep from their pictures need none of it.
//
// Each engine function the shell calls is defined here under its own name and
// hands the call on to the engine's, found once. A build that calls one not
// listed fails to link ("undefined reference to webkit_..."): add it below,
// spelled as the engine's header declares it (the compiler checks that).

#include "shell/gtk/web_engine.h"

#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace quova {

namespace {

// The name carries the major version, so dlopen finds the runtime library itself. It must be the
// engine series whose header is compiled in, because every forwarding function below takes its
// type from that header.
constexpr const char* kEngineLibrary = "libwebkit2gtk-4.1.so.0";

// The function-local static is initialised once under the language's thread-safe guard. Concurrent
// first calls from any thread therefore do a single dlopen, and every later call returns the same
// handle. The handle is never closed, so each function pointer found through it stays valid until
// the process ends.
void* engine_library() {
  static void* const handle = [] {
    // Global, as a linked-in library would be: the engine's own plug-ins look its symbols up.
    void* opened = dlopen(kEngineLibrary, RTLD_LAZY | RTLD_GLOBAL);
    // dlopen yields null for any failure, such as a missing file, a missing dependency or the
    // wrong architecture; dlerror gives the reason text.
    if (!opened) {
      // Without the engine no page can show; a program linked to it would not have started either.
      std::fprintf(stderr, "error while starting Quova Notes: cannot load the web engine: %s\n", dlerror());
      // _Exit skips atexit handlers, static destructors and stream flushing, so the message is
      // flushed by hand first.
      std::fflush(stderr);
      // Because the process ends here, the initialiser never returns null, and no caller of
      // engine_library() needs to check the handle.
      std::_Exit(101);
    }
    return opened;
  }();
  return handle;
}

}  // namespace

// Lets a caller pay the loading cost, or fail, at a moment it chooses, before any forwarded call.
// Calling it again does nothing more.
void load_web_engine() { engine_library(); }

// Looks a function up by its exact C name through the engine's handle, which also searches the
// libraries the engine depends on. That is how the JavaScriptCore and libsoup functions below are
// found. Its first use is also what loads the engine.
void* web_engine_function(const char* name) {
  void* found = dlsym(engine_library(), name);
  // A missing function means the installed engine does not match the header the build used.
  // Carrying on would call through a null pointer, so the process stops with the same status as a
  // failed load.
  if (!found) {
    std::fprintf(stderr, "error in Quova Notes: the web engine has no %s\n", name);
    std::fflush(stderr);
    std::_Exit(101);
  }
  return found;
}

}  // namespace quova

// Defines an extern "C" function with the engine's name and parameters, so callers link against it
// as if the engine were linked in. decltype(&name) takes the type from the header's declaration of
// that same name, so `params` that disagree with the header make a conflicting declaration. Each
// definition keeps its own static pointer, looked up thread-safely on its first call only. `args`
// must list the parameters in order. A void result is returned as a void expression, which C++
// allows.
#define QUOVA_LATE(result, name, params, args)                                                           \
  extern "C" result name params {                                                                        \
    static const auto engine_function = reinterpret_cast<decltype(&name)>(quova::web_engine_function(#name)); \
    return engine_function args;                                                                         \
  }

// The first call to any function listed here loads the whole engine. The GType getters at the end
// are what the type macros expand to, so casts and checks such as WEBKIT_WEB_VIEW() or
// JSC_IS_CONTEXT() also come through these definitions and load the engine.
QUOVA_LATE(JSCContext*, jsc_value_get_context, (JSCValue* value), (value))
QUOVA_LATE(gboolean, jsc_value_is_boolean, (JSCValue* value), (value))
QUOVA_LATE(gboolean, jsc_value_is_string, (JSCValue* value), (value))
QUOVA_LATE(gboolean, jsc_value_to_boolean, (JSCValue* value), (value))
QUOVA_LATE(JSCContext*, jsc_context_new, (), ())
QUOVA_LATE(JSCValue*, jsc_value_new_string_from_bytes, (JSCContext* context, GBytes* bytes), (context, bytes))
QUOVA_LATE(char*, jsc_value_to_string, (JSCValue* value), (value))
QUOVA_LATE(void, soup_message_headers_append, (SoupMessageHeaders* hdrs, const char* name, const char* value), (hdrs, name, value))
QUOVA_LATE(SoupMessageHeaders*, soup_message_headers_new, (SoupMessageHeadersType type), (type))
QUOVA_LATE(WebKitURIRequest*, webkit_navigation_action_get_request, (WebKitNavigationAction* navigation), (navigation))
QUOVA_LATE(WebKitNavigationAction*, webkit_navigation_policy_decision_get_navigation_action, (WebKitNavigationPolicyDecision* decision), (decision))
QUOVA_LATE(void, webkit_policy_decision_ignore, (WebKitPolicyDecision* decision), (decision))
QUOVA_LATE(WebKitScriptMessageReply*, webkit_script_message_reply_ref, (WebKitScriptMessageReply* script_message_reply), (script_message_reply))
QUOVA_LATE(void, webkit_script_message_reply_return_value, (WebKitScriptMessageReply* script_message_reply, JSCValue* reply_value), (script_message_reply, reply_value))
QUOVA_LATE(void, webkit_script_message_reply_unref, (WebKitScriptMessageReply* script_message_reply), (script_message_reply))
QUOVA_LATE(void, webkit_security_manager_register_uri_scheme_as_cors_enabled, (WebKitSecurityManager* security_manager, const gchar* scheme), (security_manager, scheme))
QUOVA_LATE(void, webkit_security_manager_register_uri_scheme_as_secure, (WebKitSecurityManager* security_manager, const gchar* scheme), (security_manager, scheme))
QUOVA_LATE(WebKitSettings*, webkit_settings_new, (), ())
QUOVA_LATE(void, webkit_settings_set_enable_html5_database, (WebKitSettings* settings, gboolean enabled), (settings, enabled))
QUOVA_LATE(void, webkit_settings_set_enable_html5_local_storage, (WebKitSettings* settings, gboolean enabled), (settings, enabled))
QUOVA_LATE(void, webkit_settings_set_enable_page_cache, (WebKitSettings* settings, gboolean enabled), (settings, enabled))
QUOVA_LATE(void, webkit_settings_set_enable_webgl, (WebKitSettings* settings, gboolean enabled), (settings, enabled))
QUOVA_LATE(void, webkit_settings_set_enable_write_console_messages_to_stdout, (WebKitSettings* settings, gboolean enabled), (settings, enabled))
QUOVA_LATE(void, webkit_settings_set_hardware_acceleration_policy, (WebKitSettings* settings, WebKitHardwareAccelerationPolicy policy), (settings, policy))
QUOVA_LATE(void, webkit_settings_set_javascript_can_open_windows_automatically, (WebKitSettings* settings, gboolean enabled), (settings, enabled))
QUOVA_LATE(const gchar*, webkit_uri_request_get_uri, (WebKitURIRequest* request), (request))
QUOVA_LATE(void, webkit_uri_scheme_request_finish_with_response, (WebKitURISchemeRequest* request, WebKitURISchemeResponse* response), (request, response))
QUOVA_LATE(const gchar*, webkit_uri_scheme_request_get_path, (WebKitURISchemeRequest* request), (request))
QUOVA_LATE(const gchar*, webkit_uri_scheme_request_get_uri, (WebKitURISchemeRequest* request), (request))
QUOVA_LATE(WebKitURISchemeResponse*, webkit_uri_scheme_response_new, (GInputStream* input_stream, gint64 stream_length), (input_stream, stream_length))
QUOVA_LATE(void, webkit_uri_scheme_response_set_content_type, (WebKitURISchemeResponse* response, const gchar* content_type), (response, content_type))
QUOVA_LATE(void, webkit_uri_scheme_response_set_http_headers, (WebKitURISchemeResponse* response, SoupMessageHeaders* headers), (response, headers))
QUOVA_LATE(void, webkit_uri_scheme_response_set_status, (WebKitURISchemeResponse* response, guint status_code, const gchar* reason_phrase), (response, status_code, reason_phrase))
QUOVA_LATE(void, webkit_user_content_manager_add_script, (WebKitUserContentManager* manager, WebKitUserScript* script), (manager, script))
QUOVA_LATE(WebKitUserContentManager*, webkit_user_content_manager_new, (), ())
QUOVA_LATE(gboolean, webkit_user_content_manager_register_script_message_handler_with_reply, (WebKitUserContentManager* manager, const char* name, const char* world_name), (manager, name, world_name))
QUOVA_LATE(WebKitUserScript*, webkit_user_script_new, (const gchar* source, WebKitUserContentInjectedFrames injected_frames, WebKitUserScriptInjectionTime injection_time, const gchar* const* allow_list, const gchar* const* block_list), (source, injected_frames, injection_time, allow_list, block_list))
QUOVA_LATE(void, webkit_user_script_unref, (WebKitUserScript* user_script), (user_script))
QUOVA_LATE(WebKitSecurityManager*, webkit_web_context_get_security_manager, (WebKitWebContext* context), (context))
QUOVA_LATE(void, webkit_web_context_register_uri_scheme, (WebKitWebContext* context, const gchar* scheme, WebKitURISchemeRequestCallback callback, gpointer user_data, GDestroyNotify user_data_destroy_func), (context, scheme, callback, user_data, user_data_destroy_func))
QUOVA_LATE(void, webkit_web_context_set_cache_model, (WebKitWebContext* context, WebKitCacheModel cache_model), (context, cache_model))
QUOVA_LATE(void, webkit_web_view_call_async_javascript_function, (WebKitWebView* web_view, const char* body, gssize length, GVariant* arguments, const char* world_name, const char* source_uri, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data), (web_view, body, length, arguments, world_name, source_uri, cancellable, callback, user_data))
QUOVA_LATE(JSCValue*, webkit_web_view_call_async_javascript_function_finish, (WebKitWebView* web_view, GAsyncResult* result, GError** error), (web_view, result, error))
QUOVA_LATE(void, webkit_web_view_evaluate_javascript, (WebKitWebView* web_view, const char* script, gssize length, const char* world_name, const char* source_uri, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data), (web_view, script, length, world_name, source_uri, cancellable, callback, user_data))
QUOVA_LATE(JSCValue*, webkit_web_view_evaluate_javascript_finish, (WebKitWebView* web_view, GAsyncResult* result, GError** error), (web_view, result, error))
QUOVA_LATE(void, webkit_web_view_load_uri, (WebKitWebView* web_view, const gchar* uri), (web_view, uri))
QUOVA_LATE(void, webkit_web_view_set_background_color, (WebKitWebView* web_view, const GdkRGBA* rgba), (web_view, rgba))
QUOVA_LATE(GType, jsc_context_get_type, (), ())
QUOVA_LATE(GType, webkit_navigation_policy_decision_get_type, (), ())
QUOVA_LATE(GType, webkit_web_context_get_type, (), ())
QUOVA_LATE(GType, webkit_web_view_get_type, (), ())
QUOVA_LATE(GType, webkit_website_data_manager_get_type, (), ())
