#include "devhost/http_server.h"

#include "shell/page_serving.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace quova::devhost {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
  }
}

// A client that sends nothing, or sends or reads too slowly, gives up its
// connection (and the thread serving it) after this long.
constexpr timeval kSocketTimeout{5, 0};
constexpr auto kRequestDeadline = std::chrono::seconds(10);
// How long the acceptor rests when it cannot take a connection (descriptors
// run out): the connection waits in the backlog instead of the loop spinning.
constexpr auto kAcceptRest = std::chrono::milliseconds(100);

bool write_all(int fd, const std::string& data, int flags = 0) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | flags);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void set_timeouts(int fd) {
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
}

std::map<std::string, std::string> parse_query(const std::string& query) {
  std::map<std::string, std::string> out;
  std::stringstream in(query);
  std::string pair;
  while (std::getline(in, pair, '&')) {
    auto eq = pair.find('=');
    std::string key = pair.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
    for (auto& c : value) if (c == '+') c = ' ';
    out[percent_decode(key).value_or(key)] = percent_decode(value).value_or(value);
  }
  return out;
}

// The decimal digits of a Content-Length value, white space around them allowed;
// none for anything else (a request the server must turn away, not die on).
std::optional<std::size_t> length_value(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, last - first + 1);
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads the head and the body announced by Content-Length; false on a bad request.
bool read_request(int fd, HttpRequest& request) {
  const auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
  // Each read waits at most the socket's time-out; the deadline stops a client
  // that trickles a byte at a time.
  auto receive = [&](char* buffer, std::size_t size) -> ssize_t {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    return ::recv(fd, buffer, size, 0);
  };
  std::string data;
  char buffer[8192];
  std::size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = receive(buffer, sizeof buffer);
    if (n <= 0 || data.size() > (1 << 20)) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::istringstream head(data.substr(0, head_end));
  std::string target, version;
  head >> request.method >> target >> version;
  if (request.method.empty() || target.empty()) return false;
  std::size_t content_length = 0;
  std::string line;
  std::getline(head, line);
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "content-length") {
      auto value = length_value(std::string_view(line).substr(colon + 1));
      if (!value) return false;
      content_length = *value;
    }
  }
  if (content_length > (16u << 20)) return false;
  request.body = data.substr(head_end + 4);
  while (request.body.size() < content_length) {
    ssize_t n = receive(buffer, sizeof buffer);
    if (n <= 0) return false;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  request.body.resize(content_length);
  auto q = target.find('?');
  request.path = target.substr(0, q);
  if (q != std::string::npos) request.query = parse_query(target.substr(q + 1));
  return true;
}

std::string response_text(const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + response.body;
}

}  // namespace

EventStream::~EventStream() { ::close(fd_); }

// Announcements are sent while the host is locked, so a stream never waits
// for its client: one that does not read until its socket is full is dropped.
bool EventStream::send(const std::string& data) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const std::string message = "data: " + data + "\n\n";
  if (started_) {
    write_now(message);
  } else {
    waiting_ += message;
  }
  return open_;
}

void EventStream::start(const std::string& head) {
  std::lock_guard lock(mutex_);
  started_ = true;
  write_now(head + std::exchange(waiting_, {}));
}

void EventStream::write_now(const std::string& text) {
  open_ = write_all(fd_, text, MSG_DONTWAIT);
  if (!open_) ::shutdown(fd_, SHUT_RDWR);
}

HttpServer::HttpServer(int port, Handler handler, std::string stream_path, StreamHandler on_stream)
    : handler_(std::move(handler)), stream_path_(std::move(stream_path)), on_stream_(std::move(on_stream)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("cannot open a socket");
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  ::close(listen_fd_);
  if (acceptor_.joinable()) acceptor_.join();
}

void HttpServer::accept_loop() {
  while (!stopping_) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(kAcceptRest);
      continue;
    }
    set_timeouts(fd);
    try {
      std::thread([this, fd] { serve(fd); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);  // no thread to be had: turn the client away, keep accepting
      std::this_thread::sleep_for(kAcceptRest);
    }
  }
}

void HttpServer::serve(int fd) {
  HttpRequest request;
  if (!read_request(fd, request)) {
    write_all(fd, response_text(HttpResponse{400, {}, "bad request"}));
    ::close(fd);
    return;
  }
  if (request.method == "GET" && request.path == stream_path_) {
    // Listening before the client learns the stream is open: an event announced
    // right after it opened must not be lost.
    auto stream = std::make_shared<EventStream>(fd);
    on_stream_(request, stream);
    stream->start(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
        "Connection: keep-alive\r\n\r\n: open\n\n");
    return;
  }
  HttpResponse response;
  try {
    response = handler_(request);
  } catch (const std::exception& e) {
    response = HttpResponse{400, {{"Content-Type", "text/plain"}}, e.what()};
  }
  write_all(fd, response_text(response));
  ::close(fd);
}

}  // namespace quova::devhost
