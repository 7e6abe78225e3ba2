/*
 * Serves the dev host over HTTP. handle routes a bootstrap request to the channel key, POST invoke
 * to the page channel, and other GETs to embedded page files. Each invocation runs under
 * host_mutex_ and drains the shell before it answers. A clock thread advances fake time in 20 ms
 * steps under the same mutex. The server registers event streams as subscribers by label, and
 * publish fans announcements out to them, dropping streams whose send fails.
 */
#include "devhost/http_host.h"

#include <chrono>

#include "commands/dispatcher.h"
#include "model/json_read.h"
#include "shell/file_dialogs.h"
#include "shell/invoke_key.h"
#include "shell/page_serving.h"

namespace quova::devhost {

namespace {

// Each wake adds exactly one step, and time spent waiting for the lock is not added, so fake time
// can fall behind real time.
constexpr auto kClockStep = std::chrono::milliseconds(20);

HttpResponse json_response(std::string body) {
  return HttpResponse{200, {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}, std::move(body)};
}

}  // namespace

HttpHost::HttpHost(DevHost& host, std::mutex& host_mutex, PageReader pages, int port)
    : host_(host), host_mutex_(host_mutex), pages_(std::move(pages)), channel_(new_invoke_key()) {
  // The handler runs inside channel_.receive, which invoke calls with host_mutex_ already held.
  channel_.set_handler([this](Invocation call, Responder respond) {
    return invoke_handler(host_.app(), std::move(call), std::move(respond));
  });
  add_dialog_functions(channel_, host_.shell());
  // Native timers run on the fake clock; in HTTP mode it follows real time so
  // pages see the program's delays as they are.
  clock_ = std::thread([this] { pump_clock(); });
  server_ = std::make_unique<HttpServer>(
      port, [this](const HttpRequest& r) { return handle(r); }, "/__quova/events",
      [this](const HttpRequest& r, std::shared_ptr<EventStream> stream) {
        // A stream opened without a label query gets the empty label and then receives untargeted
        // announcements.
        auto label = r.query.find("label");
        std::lock_guard lock(subscribers_mutex_);
        subscribers_.push_back({label == r.query.end() ? "" : label->second, std::move(stream)});
      });
}

// The server goes first so no new requests arrive; the clock loop then ends at its next wake, up
// to one step later.
HttpHost::~HttpHost() {
  server_.reset();
  stopping_ = true;
  if (clock_.joinable()) clock_.join();
}

void HttpHost::pump_clock() {
  while (!stopping_) {
    std::this_thread::sleep_for(kClockStep);
    std::lock_guard lock(host_mutex_);
    host_.shell().advance(kClockStep);
  }
}

// The event name is quoted through Json, while the payload is inserted as raw JSON text. An
// announcement goes to a stream if it has no target or its target equals the stream's label. erase
// returns the next position, so the walk continues past a dropped stream.
void HttpHost::publish(const Announcement& a) {
  std::string data = "{\"event\":" + Json(a.event).dump() + ",\"payload\":" + a.payload + "}";
  std::lock_guard lock(subscribers_mutex_);
  for (auto it = subscribers_.begin(); it != subscribers_.end();) {
    bool meant = !a.target || *a.target == it->label;
    if (meant && !it->stream->send(data)) {
      it = subscribers_.erase(it);
    } else {
      ++it;
    }
  }
}

HttpResponse HttpHost::handle(const HttpRequest& request) {
  // Bootstrap answers only GET; a POST there falls through to the method check below and gets 405.
  if (request.path == "/__quova/bootstrap" && request.method == "GET") {
    auto label = request.query.find("label");
    Json boot = Json::object();
    boot["key"] = channel_.key();
    boot["label"] = label == request.query.end() ? "" : label->second;
    return json_response(boot.dump());
  }
  if (request.path == "/__quova/invoke") {
    if (request.method != "POST") return HttpResponse{405, {}, ""};
    return invoke(request);
  }
  if (request.method != "GET") return HttpResponse{405, {}, ""};
  return page(request);
}

// The label comes from the body only when it parses to an object with a string "label"; otherwise
// it is empty, and a parse failure is left to the channel's own answer.
HttpResponse HttpHost::invoke(const HttpRequest& request) {
  Json call;
  try {
    call = parse_json_text(request.body, RepeatedKeys::last_wins);
  } catch (const std::exception&) {
    // The channel below answers such a body itself.
  }
  std::string label = call.is_object() && call.contains("label") && call["label"].is_string()
                          ? call["label"].get<std::string>()
                          : "";
  std::string reply;
  std::lock_guard lock(host_mutex_);
  channel_.receive(label, request.body, [&reply](std::string text) { reply = std::move(text); });
  // Draining before returning lets work queued by the call finish first. If the channel never
  // replied, the empty reply becomes an error reply.
  host_.shell().drain();
  if (reply.empty()) reply = reply_text(Reply::error("the call ended without an answer"));
  return json_response(reply);
}

HttpResponse HttpHost::page(const HttpRequest& request) {
  // "/" serves dashboard.html; a path with no page file, or a file the reader cannot supply, gets
  // 404.
  std::string path = request.path == "/" ? "/dashboard.html" : request.path;
  auto name = page_file_for(path);
  std::optional<ServedFile> file;
  if (name) file = pages_(*name);
  if (!file) return HttpResponse{404, {{"Content-Type", "text/plain"}}, "not found"};
  return HttpResponse{200,
                      {{"Content-Type", file->mime},
                       {"Content-Security-Policy", std::string(kContentSecurityPolicy)},
                       {"Cache-Control", "no-store"}},
                      std::move(file->bytes)};
}

}  // namespace quova::devhost
