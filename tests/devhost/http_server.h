#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the dev host: one thread per
// connection, one request per connection, and server-sent-event streams that
// stay open until the client goes away.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quova::devhost {

struct HttpRequest {
  std::string method;
  std::string path;                          // without the query, still percent-encoded
  std::map<std::string, std::string> query;  // decoded
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// An event stream; send() returns false once the client has gone. Events sent
// before start() wait and follow the response head, so a stream can be
// listening before its client hears that it is open.
class EventStream {
 public:
  explicit EventStream(int fd) : fd_(fd) {}
  ~EventStream();
  bool send(const std::string& data);
  // Writes the response head, then the events that waited for it.
  void start(const std::string& head);

 private:
  void write_now(const std::string& text);

  std::mutex mutex_;
  int fd_;
  bool open_ = true;
  bool started_ = false;
  std::string waiting_;
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // Called for GET requests of `stream_path`; the stream is the caller's to keep.
  using StreamHandler = std::function<void(const HttpRequest&, std::shared_ptr<EventStream>)>;

  HttpServer(int port, Handler handler, std::string stream_path, StreamHandler on_stream);
  ~HttpServer();
  int port() const { return port_; }

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  Handler handler_;
  std::string stream_path_;
  StreamHandler on_stream_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
};

}  // namespace quova::devhost
