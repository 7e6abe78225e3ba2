// Window memory benchmark: opens one note window, then several more, all on
// the GTK shell with the real embedded pages, and prints the proportional set
// size (PSS) of the program and its WebKit helper processes after each step,
// and the cost of one extra window. Run it through run.py (a private X server).
//
//   window_memory [--mode software|gl|skia-cpu] [--extra N] [--settle-ms MS]

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/error.h"
#include "model/record_json.h"
#include "model/settings.h"
#include "shell/gtk/gtk_shell.h"

namespace quova {
namespace {

// One process of the program's tree: its name as /proc/<pid>/stat gives it, and its proportional
// set size in KiB from smaps_rollup.
struct ProcessMemory {
  std::string name;
  long pss_kib = 0;
};

// Maps every numeric /proc entry to its parent and name, then grows a set from this process's pid,
// adding any process whose parent is already in it. Each member whose smaps_rollup holds a Pss
// line gives one entry, in pid order. A process that ended before its files were read is left out.
std::vector<ProcessMemory> process_tree_memory() {
  std::map<int, std::pair<int, std::string>> processes;  // pid -> (parent, name)
  for (auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    char state = 0;
    int ppid = 0;
    // After the last ')' come the one-character state and then the parent's pid, so a name holding
    // ") " cannot shift the fields.
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    processes[std::stoi(pid)] = {ppid, line.substr(open + 1, close - open - 1)};
  }
  std::set<int> tree{static_cast<int>(::getpid())};
  // Passes repeat until one adds nothing, so deeper descendants are found in any pid order: with
  // helper B a child of helper A, and B listed before A, the first pass adds only A and the second
  // adds B.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto& [pid, info] : processes)
      if (!tree.count(pid) && tree.count(info.first)) grew = tree.insert(pid).second;
  }
  std::vector<ProcessMemory> out;
  for (int pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    std::string unit;
    while (rollup >> key) {
      if (key == "Pss:") {
        rollup >> value >> unit;
        out.push_back({processes[pid].second, value});
        break;
      }
      // Drops the rest of the line (value and unit), so the next read is the next line's key.
      rollup.ignore(1 << 12, '\n');
    }
  }
  return out;
}

long total_kib(const std::vector<ProcessMemory>& memory) {
  long sum = 0;
  for (auto& p : memory) sum += p.pss_kib;
  return sum;
}

// Prints one line: the total in MiB, the process count and each process in MiB. It flushes because
// stdout piped to another process is fully buffered.
void print_memory(const char* step, const std::vector<ProcessMemory>& memory) {
  std::printf("%s: %.1f MiB PSS in %zu processes (", step, total_kib(memory) / 1024.0, memory.size());
  for (std::size_t i = 0; i < memory.size(); ++i)
    std::printf("%s%s %.1f", i ? ", " : "", memory[i].name.c_str(), memory[i].pss_kib / 1024.0);
  std::printf(")\n");
  std::fflush(stdout);
}

// The same short note for any id, as the JSON the page's get_note call receives.
Json sample_note(const std::string& id) {
  Note note;
  note.id = id;
  note.content = R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Milk, eggs"}]}]})";
  note.plain = "Milk, eggs";
  note.color = "canary";
  note.pen = "handwriting";
  note.textSize = "M";
  note.shape = "square";
  note.paper = "plain";
  return note_to_json(note);
}

// Runs two measuring rounds inside the shell's event loop: open windows, wait until every page has
// called in, let them settle, then measure. The first round has one window and then opens the
// extra ones. The second round prints the cost per extra window and ends the program.
class Bench {
 public:
  Bench(GtkShell& shell, int extra, int settle_ms) : shell_(shell), extra_(extra), settle_ms_(settle_ms) {}

  void install() {
    shell_.set_invoke_handler([this](Invocation call, Responder respond) {
      // Each distinct caller counts once, however many calls its page makes, and loaded_ is never
      // cleared across rounds.
      loaded_.insert(call.caller);
      if (call.command == "get_settings") {
        respond(Reply::result(to_compact(settings_to_json(default_settings()))));
      } else if (call.command == "get_note" && call.args.is_object() && call.args.contains("id")) {
        respond(Reply::result(to_compact(sample_note(call.args["id"].get<std::string>()))));
      } else {
        respond(Reply::error("not available in the benchmark"));
      }
      check_loaded();
      return true;
    });
  }

  // Only the first window opens here; the extra ones wait for its measurement.
  void start() { open(0, 1); }

 private:
  // Windows are laid out four to a row, 300 px apart: window 5 sits at x = 10 + 1*300 = 310 and y
  // = 10 + 1*300 = 310.
  void open(int from, int to) {
    for (int i = from; i < to; ++i) {
      WindowOptions o;
      o.label = "note-" + std::to_string(i);
      o.page = "note.html?id=" + std::to_string(i) + "&m=22&enter=";
      o.x = 10 + (i % 4) * 300;
      o.y = 10 + (i / 4) * 300;
      o.width = 284;
      o.height = 284;
      o.transparent = true;
      o.visible = true;
      shell_.create_window(o);
    }
    // This is a running total, because loaded_ keeps earlier callers: with --extra 5, the second
    // round waits for 6 callers.
    waiting_for_ = to;
  }

  // Pages call the program as soon as they run; then they get a while to settle.
  void check_loaded() {
    // Zero means no round is pending. Clearing it before the timer is set stops later calls from
    // the same pages from scheduling a second measurement.
    if (waiting_for_ == 0 || static_cast<int>(loaded_.size()) < waiting_for_) return;
    waiting_for_ = 0;
    // A one-shot timer carries this Bench as its data, so the Bench must stay alive until the
    // timer fires.
    g_timeout_add(static_cast<guint>(settle_ms_), [](gpointer self) -> gboolean {
      static_cast<Bench*>(self)->measure();
      return G_SOURCE_REMOVE;
    }, this);
  }

  void measure() {
    auto memory = process_tree_memory();
    // A first_ of zero marks the first round.
    if (first_ == 0) {
      first_ = total_kib(memory);
      print_memory("1 window", memory);
      open(1, 1 + extra_);
      return;
    }
    print_memory((std::to_string(1 + extra_) + " windows").c_str(), memory);
    // Example: 200 MiB with one window and 300 MiB with six gives 100 / 5 = 20 MiB each. main
    // keeps extra_ at 1 or more.
    std::printf("per extra window: %.1f MiB PSS\n", (total_kib(memory) - first_) / 1024.0 / extra_);
    shell_.exit(0);
  }

  GtkShell& shell_;
  int extra_;
  int settle_ms_;
  int waiting_for_ = 0;
  long first_ = 0;
  std::set<std::string> loaded_;
};

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  quova::GtkShellOptions options;
  int extra = 5, settle_ms = 4000;
  // Options are read in pairs, so a last option with no value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--mode")) {
      const std::string mode = argv[i + 1];
      // Any mode other than "software" or "gl" becomes skia-cpu.
      options.drawing = mode == "software" ? quova::DrawingMode::Software
                        : mode == "gl"     ? quova::DrawingMode::Gl
                                           : quova::DrawingMode::SkiaCpu;
    }
    if (!std::strcmp(argv[i], "--extra")) extra = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--settle-ms")) settle_ms = std::max(0, std::atoi(argv[i + 1]));
  }
  try {
    quova::GtkShell shell(argc, argv, options);
    const char* names[] = {"software", "gl", "skia-cpu"};
    std::printf("drawing mode %s, %d extra windows\n", names[static_cast<int>(options.drawing)], extra);
    quova::Bench bench(shell, extra, settle_ms);
    bench.install();
    shell.run([&] { bench.start(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_memory: %s\n", quova::error_text(e).c_str());
    return 1;
  }
}
