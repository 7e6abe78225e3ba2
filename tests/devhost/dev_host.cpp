/*
 * Runs the real app on a fake shell, screen, registry and window system, driven one JSON line at a
 * time. handle_line parses a line and routes it either to handle_call, which invokes a command on
 * a window through the shell, or to handle_control. handle_control ticks the fake clock,
 * announces, drains, answers dialogs, lists windows or reshapes the fake platform. Every answer
 * goes to emit_ as one compact object with the request's id and an "ok" or "error" member. Shell
 * announcements are emitted as event lines and handed to the optional listener. start must run
 * before any line.
 */
#include "devhost/dev_host.h"

#include <chrono>

#include "app/startup.h"
#include "core/error.h"
#include "model/json_read.h"
#include "model/record_json.h"

namespace quova::devhost {

namespace {

// get<double> throws on non-numbers and anything but a four-element array throws Error;
// handle_line turns either into an error answer.
PhysicalRect rect_of(const Json& four) {
  if (!four.is_array() || four.size() != 4) throw Error("a rectangle is [x, y, w, h]");
  return {four[0].get<double>(), four[1].get<double>(), four[2].get<double>(), four[3].get<double>()};
}

// Controls that shape the fake platform: the cursor, the monitors, the virtual
// desktops and the window in front. False for any other name.
bool shape_platform(const std::string& name, const Json& request, FakeShell& shell, FakeScreen& screen,
                    FakeRegistry& registry) {
  if (name == "cursor") {
    // A missing or null "x" clears the cursor; otherwise both "x" and "y" are required and at
    // throws if one is missing.
    if (request.value("x", Json(nullptr)).is_null()) {
      screen.set_cursor(std::nullopt);
    } else {
      screen.set_cursor(std::pair{request.at("x").get<double>(), request.at("y").get<double>()});
    }
  } else if (name == "monitors") {
    const Json& list = request.at("list");
    // A null list means no monitor information at all, unlike an empty array, which sets zero
    // monitors.
    if (list.is_null()) {
      screen.set_monitors(std::nullopt);
      return true;
    }
    std::vector<Monitor> monitors;
    for (const Json& m : list) {
      PhysicalRect bounds = rect_of(m.at("bounds"));
      // The work area defaults to the bounds. The name defaults to "monitor-" plus the position,
      // so the third unnamed monitor is "monitor-2", since two are already pushed. The scale
      // defaults to 1.0.
      PhysicalRect work = m.contains("work") ? rect_of(m.at("work")) : bounds;
      monitors.push_back(Monitor{m.value("name", "monitor-" + std::to_string(monitors.size())), bounds, work,
                                 m.value("scale", 1.0)});
    }
    screen.set_monitors(std::move(monitors));
  } else if (name == "desktops") {
    // "current" defaults to 0, the first name.
    registry.set_desktops(request.at("names").get<std::vector<std::string>>(),
                          request.value("current", std::size_t{0}));
  } else if (name == "foreground") {
    // "desktop": true puts the desktop itself in front with handle 0. A label needs an open window
    // with a native handle. Neither option clears the foreground.
    if (request.value("desktop", false)) {
      screen.set_foreground(Foreground{0, true});
    } else if (request.contains("label")) {
      auto handle = shell.native_handle(request.at("label").get<std::string>());
      if (!handle) throw Error("no open window " + request.at("label").get<std::string>());
      screen.set_foreground(Foreground{*handle, false});
    } else {
      screen.set_foreground(std::nullopt);
    }
  } else {
    return false;
  }
  // Cursor and monitor changes are not reported; only these two controls raise the change.
  if (name == "desktops" || name == "foreground") screen.report_change();  // as the window manager's event would
  return true;
}

// Repeating timers run at every step of a tick, so a tick is bounded to keep
// the host answering.
constexpr std::int64_t kLongestTickMs = 24 * 3600 * 1000;

// For example, 86400000 ms (24 hours) is accepted and 86400001 or -1 is an error.
std::int64_t tick_length(const Json& ms) {
  std::int64_t value = read_i64(ms);
  if (value < 0 || value > kLongestTickMs)
    throw Error("tick takes 0 to " + std::to_string(kLongestTickMs) + " ms, not " + std::to_string(value));
  return value;
}

}  // namespace

// Members are built in declaration order, and dev_host.h declares the shell and the fakes before
// app_, so they exist when app_ takes references to them.
DevHost::DevHost(const std::filesystem::path& data_dir, std::function<void(const std::string&)> emit)
    : emit_(std::move(emit)), shell_(data_dir), app_(shell_, Platform{registry_, screen_, windows_}) {
  // Each announcement becomes {"event","target","payload"}, with target null when untargeted and
  // the payload text parsed back into JSON; the listener sees it after the line is emitted.
  shell_.on_announce([this](const Announcement& a) {
    Json line = Json::object();
    line["event"] = a.event;
    line["target"] = a.target ? Json(*a.target) : Json(nullptr);
    line["payload"] = parse_json_text(a.payload, RepeatedKeys::last_wins);
    emit_(to_compact(line));
    if (listener_) listener_(a);
  });
}

void DevHost::set_event_listener(std::function<void(const Announcement&)> listener) {
  listener_ = std::move(listener);
}

void DevHost::start() {
  install_handlers(app_);
  setup_app(app_);
  shell_.drain();
}

// A line that fails to parse or is not an object has no readable id, so it is answered with id
// null; after this, any exception is answered with the request's id.
void DevHost::handle_line(const std::string& line) {
  Json request;
  try {
    request = parse_json_text(line, RepeatedKeys::last_wins);
  } catch (const std::exception& e) {
    answer(nullptr, "error", to_compact(Json("unreadable line: " + error_text(e))));
    return;
  }
  if (!request.is_object()) {
    answer(nullptr, "error", to_compact(Json("unreadable line: a line is one JSON object")));
    return;
  }
  // The id may be any JSON value and is echoed unchanged, null when absent.
  Json id = request.value("id", Json(nullptr));
  try {
    if (request.contains("control")) {
      handle_control(id, request.at("control").get<std::string>(), request);
    } else {
      handle_call(id, request);
    }
  } catch (const std::exception& e) {
    answer(id, "error", to_compact(Json(error_text(e))));
  }
}

void DevHost::handle_call(const Json& id, const Json& request) {
  // Calls go to the "dashboard" window unless "window" is given, and args are null when absent.
  std::string window = request.value("window", std::string("dashboard"));
  std::string command = request.at("cmd").get<std::string>();
  Json args = request.contains("args") ? request.at("args") : Json(nullptr);
  auto reply = shell_.invoke(window, command, std::move(args));
  // A reply the shell never produced is an error. An ok body is passed on as raw JSON text, while
  // an error body is wrapped as a JSON string.
  if (!reply) {
    answer(id, "error", to_compact(Json("the command was never answered")));
  } else if (reply->ok) {
    answer(id, "ok", reply->body);
  } else {
    answer(id, "error", to_compact(Json(reply->body)));
  }
}

void DevHost::handle_control(const Json& id, const std::string& name, const Json& request) {
  if (name == "windows") {
    answer(id, "ok", to_compact(windows_json()));
  } else if (name == "tick") {
    // The ms value is range-checked before the fake clock moves, so a bad tick leaves the clock
    // untouched.
    shell_.advance(std::chrono::milliseconds(tick_length(request.at("ms"))));
    answer(id, "ok", "null");
  } else if (name == "announce") {
    std::optional<std::string> target;
    // Only a string target is used; null, a missing target or any other type sends the
    // announcement untargeted.
    if (request.contains("target") && request.at("target").is_string()) target = request.at("target").get<std::string>();
    shell_.announce(request.at("event").get<std::string>(), to_compact(request.value("payload", Json(nullptr))),
                    target);
    answer(id, "ok", "null");
  } else if (name == "drain") {
    shell_.drain();
    answer(id, "ok", "null");
  } else if (name == "dialog") {
    const Json answer_path = request.value("answer", Json(nullptr));
    // A string answer is the path the next dialog returns; any other value makes it return none.
    shell_.answer_next_dialog(answer_path.is_string() ? std::optional(answer_path.get<std::string>()) : std::nullopt);
    answer(id, "ok", "null");
  } else if (shape_platform(name, request, shell_, screen_, registry_)) {
    answer(id, "ok", "null");
  } else {
    throw Error("unknown control " + name);
  }
}

// Windows with no record are skipped. Without a native window, visible is false and the layer is
// "normal". "above" is checked before "below", so "top" wins if both are set. x and y are divided
// by the scale to logical units, and w and h come from the options, not from the native size.
Json DevHost::windows_json() {
  Json list = Json::array();
  for (const auto& label : shell_.window_labels()) {
    auto w = shell_.window(label);
    if (!w) continue;
    std::optional<FakeNativeWindow> native;
    if (w->handle) native = windows_.window(*w->handle);
    Json item = Json::object();
    item["label"] = label;
    item["address"] = w->options.page;
    item["visible"] = native ? native->visible : false;
    item["focused"] = w->focused;
    item["layer"] = !native ? "normal" : native->above ? "top" : native->below ? "wallpaper" : "normal";
    item["x"] = w->outer.x / w->scale;
    item["y"] = w->outer.y / w->scale;
    item["w"] = w->options.width;
    item["h"] = w->options.height;
    list.push_back(std::move(item));
  }
  return list;
}

// The line is built by concatenation, so raw_json must already be valid JSON text; for example, id
// 7, "ok" and "null" give {"id":7,"ok":null}.
void DevHost::answer(const Json& id, const std::string& key, const std::string& raw_json) {
  emit_("{\"id\":" + to_compact(id) + ",\"" + key + "\":" + raw_json + "}");
}

}  // namespace quova::devhost
