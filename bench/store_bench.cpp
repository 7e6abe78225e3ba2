// The store against a file of 10,000 notes: the dashboard's search and the
// lists it loads, each through the function its command calls and through the
// whole round trip of a page call (arguments, body, JSON reply), and one
// whole-note save; and a desktop switch with ten windows open over the same
// library. Each is printed at the end beside its goal. Run by hand:
//   build/bench/store_bench

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boards/board_list.h"
#include "commands/data_commands.h"
#include "commands/dispatcher.h"
#include "core/app.h"
#include "notes/note_places.h"
#include "notes/note_windows.h"
#include "platform/fake_registry.h"
#include "platform/fake_screen.h"
#include "platform/fake_window_system.h"
#include "shell/fake_shell.h"
#include "store/database.h"
#include "store/statements.h"
#include "store/store.h"
#include "desktops/desktops.h"
#include "windows/note_pictures.h"
#include "windows/sync_windows.h"

// Every byte asked of operator new, for the figures of what a run allocates.
std::atomic<std::size_t> g_new_bytes{0};

void* operator new(std::size_t size) {
  g_new_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}
// The pair above is malloc's: GCC, seeing only free, takes it for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace quova {
namespace {

constexpr int kNotes = 10'000;
constexpr int kBoards = 10;
constexpr double kGoalMs = 5.0;

const char* const kWords[] = {"milk",    "call",     "dentist", "meeting", "ideas", "groceries",
                              "tax",     "birthday", "project", "plumber", "books", "garden",
                              "invoice", "flight",   "recipe",  "gym"};

// About 120 bytes of text with its editor document; one in ten in the trash,
// one in twenty-five pinned to one of the boards.
Note bench_note(int i) {
  Note n;
  n.id = "note-" + std::to_string(i);
  n.desktop = DesktopKey{"windows", "6A0E1F38-0000-4000-8000-000000000001", 1, "desktop", "Desktop 1"};
  std::string plain;
  for (int w = 0; w < 12; ++w) plain += std::string(kWords[(i * 7 + w * 3) % std::size(kWords)]) + " ";
  plain += "#" + std::to_string(i);
  n.plain = plain;
  n.content = R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")" + plain +
              R"("}]}]})";
  n.color = "canary";
  n.pen = "handwriting";
  n.textSize = "M";
  n.shape = "square";
  n.paper = "plain";
  n.x = 100 + i % 800;
  n.y = 100 + i % 500;
  n.createdAt = 1'700'000'000'000 + i;
  n.updatedAt = n.createdAt;
  n.touchedAt = n.createdAt;
  if (i % 25 == 1) n.boardId = "board-" + std::to_string(i / 25 % kBoards);
  if (i % 10 == 0) n.deletedAt = n.createdAt + 1;
  return n;
}

Board bench_board(int i) {
  Board b;
  b.id = "board-" + std::to_string(i);
  b.name = "Board " + std::to_string(i);
  b.sort = i;
  b.createdAt = 1'690'000'000'000 + i;
  b.updatedAt = b.createdAt;
  return b;
}

void fill(Core& core) {
  for (int i = 0; i < kBoards; ++i) save_board(core, bench_board(i));
  for (int i = 0; i < kNotes; ++i) save_note(core, bench_note(i));
}

// A whole program on the fakes over a fresh file in a temporary folder (removed
// at the end), with the command dispatcher installed, as the dev host runs it.
class BenchApp {
 public:
  BenchApp() : dir_(make_dir()), shell_(dir_), app_(shell_, Platform{registry_, screen_, windows_}) {
    Connection conn = open_database(dir_ / "wobbin.db");
    run_migrations(conn);
    app_.set_core(std::make_shared<Core>(std::move(conn)));
    shell_.set_invoke_handler([this](Invocation call, Responder respond) {
      return invoke_handler(app_, std::move(call), std::move(respond));
    });
  }
  ~BenchApp() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  App& app() { return app_; }
  Core& core() { return app_.core(); }
  FakeShell& shell() { return shell_; }
  FakeRegistry& registry() { return registry_; }

  // The dashboard's call and its reply's length; a failed call stops the run.
  std::size_t call(const std::string& command, Json args) {
    auto reply = shell_.invoke("dashboard", command, std::move(args));
    if (!reply || !reply->ok) throw std::runtime_error(command + " failed: " + (reply ? reply->body : "no reply"));
    return reply->body.size();
  }

 private:
  static std::filesystem::path make_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quova-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
  }

  std::filesystem::path dir_;
  FakeShell shell_;
  FakeRegistry registry_;
  FakeScreen screen_;
  FakeWindowSystem windows_;
  App app_;
};

// The file the reads and the save run against, filled once.
BenchApp& filled() {
  static BenchApp bench;
  static bool done = (fill(bench.core()), true);
  (void)done;
  return bench;
}

// Filling an empty file with save_note, one statement (and one commit) per note,
// as notes come in one by one in use.
void BM_InsertNotes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto empty = std::make_unique<BenchApp>();
    state.ResumeTiming();
    fill(empty->core());
    state.PauseTiming();
    empty.reset();
    state.ResumeTiming();
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_InsertNotes)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the reads, each with the number of records it returned

template <class Read>
void measure_read(benchmark::State& state, Read read) {
  BenchApp& bench = filled();  // filled before the timing starts
  std::size_t found = 0;
  for (auto _ : state) {
    found = read(bench);
    benchmark::ClobberMemory();
  }
  state.counters["found"] = static_cast<double>(found);
}

void BM_SearchNotes(benchmark::State& state, std::string query) {
  measure_read(state, [&](BenchApp& b) { return data_commands::search_live_notes(b.core(), query).size(); });
}
void BM_SearchNotesCall(benchmark::State& state, std::string query) {
  measure_read(state, [&](BenchApp& b) { return b.call("search_notes", Json{{"query", query}}); });
}
void BM_ListNotes(benchmark::State& state) {
  measure_read(state, [](BenchApp& b) { return list_notes(b.app()).size(); });
}
void BM_ListNotesCall(benchmark::State& state) {
  measure_read(state, [](BenchApp& b) { return b.call("list_notes", nullptr); });
}
// The same call as the program meets it: the program hands the heap a large
// reply leaves behind back to the system, so each list is written into memory
// the system has to hand out afresh.
void BM_ListNotesCallCold(benchmark::State& state) {
  measure_read(state, [&state](BenchApp& b) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    return b.call("list_notes", nullptr);
  });
}
// What SQLite alone takes to hand over the rows of the live list (every column
// of every live note, in the list's order), none of them read: the floor under
// list_notes.
void BM_ListNotesRowsOnly(benchmark::State& state) {
  const std::string sql = select_sql(kNoteColumns, "FROM notes WHERE deleted_at IS NULL ORDER BY created_at");
  measure_read(state, [&](BenchApp& b) {
    return b.core().with_db([&](Connection& conn) {
      Statement stmt = conn.prepare(sql);
      std::size_t rows = 0;
      while (stmt.step()) ++rows;
      return rows;
    });
  });
}
void BM_ListTrash(benchmark::State& state) {
  measure_read(state, [](BenchApp& b) { return query_notes(b.core(), NoteFilter::Trash).size(); });
}
void BM_ListTrashCall(benchmark::State& state) {
  measure_read(state, [](BenchApp& b) { return b.call("list_trash", nullptr); });
}
void BM_ListBoards(benchmark::State& state) {
  measure_read(state, [](BenchApp& b) { return list_board_items(b.app()).size(); });
}
void BM_ListBoardsCall(benchmark::State& state) {
  measure_read(state, [](BenchApp& b) { return b.call("list_boards", nullptr); });
}

// Several runs of each read; the goals are judged on their median.
void read_options(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_SearchNotes, common_word, std::string("milk"))->Apply(read_options);
BENCHMARK_CAPTURE(BM_SearchNotes, one_note, std::string("#4321"))->Apply(read_options);
BENCHMARK_CAPTURE(BM_SearchNotes, no_match, std::string("zebra"))->Apply(read_options);
BENCHMARK_CAPTURE(BM_SearchNotesCall, common_word, std::string("milk"))->Apply(read_options);
BENCHMARK(BM_ListNotes)->Apply(read_options);
BENCHMARK(BM_ListNotesCall)->Apply(read_options);
BENCHMARK(BM_ListNotesCallCold)->Apply(read_options);
BENCHMARK(BM_ListNotesRowsOnly)->Apply(read_options);
BENCHMARK(BM_ListTrash)->Apply(read_options);
BENCHMARK(BM_ListTrashCall)->Apply(read_options);
BENCHMARK(BM_ListBoards)->Apply(read_options);
BENCHMARK(BM_ListBoardsCall)->Apply(read_options);

// --- a desktop switch over the library

constexpr int kOpenWindows = 10;

// The filled file with ten loose live notes' windows open on the first of two
// desktops, their keys that desktop's, as they stand when the user switches.
BenchApp& with_windows_open() {
  static BenchApp& bench = filled();
  static bool done = [] {
    bench.registry().set_desktops({"One", "Two"}, 0);
    const DesktopKey here = read_desktop_list(bench.registry()).at(0).key;
    int opened = 0;
    for (int i = 2; opened < kOpenWindows; i += 97) {
      Note note = bench_note(i);
      if (note.boardId || note.deletedAt) continue;
      note.desktop = here;
      save_note(bench.core(), note);
      open_note_window(bench.app(), note, "", false);
      ++opened;
    }
    bench.shell().drain();
    return true;
  }();
  (void)done;
  return bench;
}

// What the desktop watcher starts on each switch: the records of the open
// windows read, each window checked, and the work it posts run.
// new_kb: what one switch asks of operator new in all (the records it reads,
// the lists it makes), freed or not.
void BM_DesktopSwitch(benchmark::State& state) {
  BenchApp& bench = with_windows_open();
  auto switch_once = [&] {
    sync_windows(bench.app());
    bench.shell().drain();
  };
  const std::size_t before = g_new_bytes.load();
  switch_once();
  state.counters["new_kb"] = static_cast<double>(g_new_bytes.load() - before) / 1024;
  for (auto _ : state) switch_once();
  state.counters["windows"] = kOpenWindows;
}
BENCHMARK(BM_DesktopSwitch)->Apply(read_options);

// The sweep of the pictures folder after each purge and emptied trash: the
// notes' ids against the folder's files (none here). new_kb as above.
void BM_SweepNotePictures(benchmark::State& state) {
  BenchApp& bench = filled();
  prepare_pictures_folder(pictures_folder(bench.shell().app_cache_dir()));
  const std::size_t before = g_new_bytes.load();
  sweep_note_pictures(bench.app());
  state.counters["new_kb"] = static_cast<double>(g_new_bytes.load() - before) / 1024;
  for (auto _ : state) sweep_note_pictures(bench.app());
}
BENCHMARK(BM_SweepNotePictures)->Apply(read_options);

// One whole-note save of an existing note (an edit), committed to disk.
void BM_SaveNote(benchmark::State& state) {
  Core& core = filled().core();
  Note note = bench_note(4321);
  for (auto _ : state) {
    note.updatedAt += 1;
    save_note(core, note);
  }
}
BENCHMARK(BM_SaveNote)->Unit(benchmark::kMicrosecond);

// --- the figures beside their goals

struct Goal {
  const char* benchmark;  // run name, before the aggregate's suffix
  const char* label;
  double goal_ms = kGoalMs;
};
const Goal kGoals[] = {
    {"BM_SearchNotes/common_word", "search_notes, a common word (search_live_notes)"},
    {"BM_SearchNotes/one_note", "search_notes, one note's tag (search_live_notes)"},
    {"BM_SearchNotes/no_match", "search_notes, a word no note holds (search_live_notes)"},
    {"BM_SearchNotesCall/common_word", "search_notes, a common word, page call round trip"},
    {"BM_ListNotes", "list_notes (list_notes)"},
    // The whole live list, every note's writing and drawing included, as the dashboard loads it.
    {"BM_ListNotesCall", "list_notes, page call round trip (9,000 notes)", 30.0},
    {"BM_ListNotesCallCold", "list_notes, page call round trip (9,000 notes), heap given back before each", 30.0},
    {"BM_ListTrash", "list_trash (query_notes Trash)"},
    {"BM_ListTrashCall", "list_trash, page call round trip"},
    {"BM_ListBoards", "list_boards (list_board_items)"},
    {"BM_ListBoardsCall", "list_boards, page call round trip"},
    // Bound by the windows open, not by the library.
    {"BM_SweepNotePictures", "the pictures sweep after a purge (sweep_note_pictures)"},
    {"BM_DesktopSwitch", "a desktop switch's reads and work, 10 windows open (sync_windows)", 2.0},
};

// The console table as usual, keeping each median (wall and CPU, in ms) for the
// goal lines printed after it.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const double to_ms = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      medians_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] = {
          run.GetAdjustedRealTime() * to_ms, run.GetAdjustedCPUTime() * to_ms};
    }
  }

  void print_goals() const {
    std::printf("\nGoals, on %d notes (median of 5 runs, wall time; CPU time beside it):\n", kNotes);
    for (const Goal& goal : kGoals) {
      auto it = medians_.find(goal.benchmark);
      if (it == medians_.end()) continue;  // filtered out
      const auto [wall, cpu] = it->second;
      std::printf("  %s: %.2f ms (CPU %.2f ms) (goal <= %.0f ms) - %s\n", goal.label, wall, cpu, goal.goal_ms,
                  wall <= goal.goal_ms ? "met" : "not met");
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> medians_;
};

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quova::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_goals();
  benchmark::Shutdown();
  return 0;
}
