// quova-devhost --data-dir DIR [--http PORT [--pages DIR]]: the program's core on
// fakes, driven by JSON lines on standard input and, in HTTP mode, by pages in a
// browser (see README.md).

#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/error.h"
#include "devhost/dev_host.h"
#include "devhost/http_host.h"
#include "shell/page_serving.h"
#ifdef QUOVA_DEVHOST_EMBEDDED_PAGES
#include "shell/gtk/embedded_pages.h"
#endif

namespace {

struct Options {
  std::filesystem::path data_dir;
  std::optional<int> http_port;
  std::filesystem::path pages_dir;
};

// A port number 0..65535 (0: any free port); none for anything else.
std::optional<int> port_of(std::string_view text) {
  int port = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  const bool whole = error == std::errc() && end == text.data() + text.size();
  if (!whole || port < 0 || port > 65535) return std::nullopt;
  return port;
}

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--data-dir" && has_value) {
      o.data_dir = argv[++i];
    } else if (arg == "--http" && has_value) {
      o.http_port = port_of(argv[++i]);
      if (!o.http_port) return std::nullopt;
    } else if (arg == "--pages" && has_value) {
      o.pages_dir = argv[++i];
    } else {
      return std::nullopt;
    }
  }
#ifndef QUOVA_DEVHOST_EMBEDDED_PAGES
  if (o.http_port && o.pages_dir.empty()) return std::nullopt;  // no pages built in: a folder is needed
#endif
  if (o.data_dir.empty()) return std::nullopt;
  return o;
}

// Pages as the page build left them in DIR (pages/dist).
quova::devhost::PageReader folder_pages(std::filesystem::path root) {
  return [root](const std::string& name) -> std::optional<quova::devhost::ServedFile> {
    std::ifstream in(root / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return quova::devhost::ServedFile{bytes.str(), quova::content_type_for(name)};
  };
}

// The pages built into this program, as the app serves them.
quova::devhost::PageReader page_reader(const std::filesystem::path& pages_dir) {
#ifdef QUOVA_DEVHOST_EMBEDDED_PAGES
  if (pages_dir.empty()) {
    return [](const std::string& name) -> std::optional<quova::devhost::ServedFile> {
      static const quova::PageStore store(quova::embedded_pages());
      auto file = store.read(name);
      if (!file) return std::nullopt;
      return quova::devhost::ServedFile{std::move(file->bytes), std::move(file->mime)};
    };
  }
#endif
  return folder_pages(pages_dir);
}

void wait_for_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int signal = 0;
  sigwait(&set, &signal);
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: quova-devhost --data-dir DIR [--http PORT [--pages DIR]]\n");
    return 2;
  }
  // Signals are taken by sigwait in HTTP mode; block them before threads start.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  if (options->http_port) pthread_sigmask(SIG_BLOCK, &set, nullptr);

  std::mutex host_mutex;
  auto print = [](const std::string& line) { std::cout << line << '\n' << std::flush; };
  quova::devhost::DevHost host(options->data_dir, print);
  try {
    host.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", quova::error_text(e).c_str());
    return 101;
  }

  std::unique_ptr<quova::devhost::HttpHost> http;
  if (options->http_port) {
    http = std::make_unique<quova::devhost::HttpHost>(host, host_mutex, page_reader(options->pages_dir),
                                                      *options->http_port);
    {
      // The clock pump announces under the host lock too.
      std::lock_guard lock(host_mutex);
      host.set_event_listener([&http](const quova::Announcement& a) { http->publish(a); });
    }
    print("{\"ready\":true,\"port\":" + std::to_string(http->port()) + "}");
  } else {
    print("{\"ready\":true}");
  }

  auto read_lines = [&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::lock_guard lock(host_mutex);
      host.handle_line(line);
    }
  };
  if (!http) {
    read_lines();
    return 0;
  }
  // In HTTP mode the browser drives the host until it is told to stop; lines
  // on standard input still work meanwhile.
  std::thread(read_lines).detach();
  wait_for_signal();
  std::cout.flush();  // not fflush(nullptr): the reader thread holds the stdin lock
  _exit(0);
  return 0;
}
