#pragma once
// The dev host's HTTP mode: the embedded pages, the page channel over POST,
// and announcements as server-sent events, on 127.0.0.1 only.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devhost/dev_host.h"
#include "devhost/http_server.h"
#include "shell/page_channel.h"

namespace quova::devhost {

struct ServedFile {
  std::string bytes;
  std::string mime;
};
// Reads one embedded page file by its name ("note.html", "assets/x.js").
using PageReader = std::function<std::optional<ServedFile>(const std::string& name)>;

class HttpHost {
 public:
  // Every use of `host` goes through `host_mutex`, which the stdin loop holds too.
  HttpHost(DevHost& host, std::mutex& host_mutex, PageReader pages, int port);
  ~HttpHost();
  int port() const { return server_->port(); }

  // Sends an announcement to the open event streams it is meant for.
  void publish(const Announcement& announcement);

 private:
  HttpResponse handle(const HttpRequest& request);
  HttpResponse invoke(const HttpRequest& request);
  HttpResponse page(const HttpRequest& request);
  void pump_clock();

  struct Subscriber {
    std::string label;
    std::shared_ptr<EventStream> stream;
  };

  DevHost& host_;
  std::mutex& host_mutex_;
  PageReader pages_;
  PageChannel channel_;
  std::mutex subscribers_mutex_;
  std::list<Subscriber> subscribers_;
  std::atomic<bool> stopping_{false};
  std::thread clock_;
  std::unique_ptr<HttpServer> server_;
};

}  // namespace quova::devhost
