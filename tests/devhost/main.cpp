// quova-devhost --data-dir DIR: the program's core on fakes, driven by JSON
// lines on standard input (see README.md).

#include <cstdio>
#include <iostream>
#include <string>

#include "core/error.h"
#include "devhost/dev_host.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: quova-devhost --data-dir DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data_dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      data_dir = argv[++i];
    } else {
      return usage();
    }
  }
  if (data_dir.empty()) return usage();

  auto print = [](const std::string& line) { std::cout << line << '\n' << std::flush; };
  quova::devhost::DevHost host(data_dir, print);
  try {
    host.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", quova::error_text(e).c_str());
    return 101;
  }
  print("{\"ready\":true}");
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    host.handle_line(line);
  }
  return 0;
}
