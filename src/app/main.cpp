// The process entry: one instance per user, the GTK shell, the Linux platform,
// the program's handlers, then the main loop for good.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/start_actions.h"
#include "app/startup.h"
#include "core/app.h"
#include "core/error.h"
#include "platform/linux/linux_platform.h"
#include "shell/desktop_paths.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/single_instance.h"

namespace quova {
namespace {

StartRequest this_start(int argc, char** argv) {
  StartRequest start;
  for (int i = 0; i < argc; ++i) start.args.emplace_back(argv[i]);
  std::error_code ec;
  start.cwd = std::filesystem::current_path(ec);
  return start;
}

[[noreturn]] void run(int argc, char** argv) {
  prepare_x11_threads();
  // A second start hands over to the first and ends before any set-up.
  const StartRequest start = this_start(argc, argv);
  auto hand_over = SingleInstance::HandOver::heard;
  auto instance = SingleInstance::claim(runtime_dir_from(process_env()), kAppId, start, &hand_over);
  if (!instance) {
    if (hand_over == SingleInstance::HandOver::heard) std::exit(0);
    std::fprintf(stderr, "Quova Notes is already running but did not answer; nothing was started\n");
    std::exit(1);
  }

  GtkShell shell(argc, argv);
  LinuxPlatform linux_platform;
  App app(shell, linux_platform.platform());
  install_handlers(app);
  instance->listen([&shell, &app](StartRequest later) {
    shell.post_main([&app, later = std::move(later)] { on_second_instance(app, later.args, later.cwd); });
  });
  // A first start from a launcher action does what it asks once set up.
  shell.run([&app, action = start_action_of(start.args)] {
    setup_app(app);
    run_start_action(app, action);
  });
}

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  try {
    quova::run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error while starting Quova Notes: %s\n", quova::error_text(e).c_str());
    return 101;
  }
}
