// The store against a file of 10,000 notes: the dashboard's search, the full
// list of live notes, and one whole-note save. Run by hand:
//   build/bench/store_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/core.h"
#include "store/database.h"
#include "store/statements.h"
#include "store/store.h"

namespace quova {
namespace {

constexpr int kNotes = 10'000;

const char* const kWords[] = {"milk",    "call",     "dentist", "meeting", "ideas", "groceries",
                              "tax",     "birthday", "project", "plumber", "books", "garden",
                              "invoice", "flight",   "recipe",  "gym"};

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
  if (i % 10 == 0) n.deletedAt = n.createdAt + 1;  // a tenth in the trash
  return n;
}

void fill(Core& core) {
  for (int i = 0; i < kNotes; ++i) save_note(core, bench_note(i));
}

// A fresh file in a temporary folder, removed at the end.
class BenchDatabase {
 public:
  BenchDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quova-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
    Connection conn = open_database(dir_ / "wobbin.db");
    run_migrations(conn);
    core_ = std::make_unique<Core>(std::move(conn));
  }
  ~BenchDatabase() {
    core_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Core& core() { return *core_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Core> core_;
};

// The file the reads and the save run against, filled once.
BenchDatabase& database() {
  static BenchDatabase db;
  static bool filled = (fill(db.core()), true);
  (void)filled;
  return db;
}

// Filling an empty file with save_note, one statement (and one commit) per note,
// as notes come in one by one in use.
void BM_InsertNotes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto empty = std::make_unique<BenchDatabase>();
    state.ResumeTiming();
    fill(empty->core());
    state.PauseTiming();
    empty.reset();
    state.ResumeTiming();
  }
  state.counters["notes"] = kNotes;
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_InsertNotes)->Iterations(1)->Unit(benchmark::kMillisecond);

// The search statement of the dashboard: a LIKE over the note text, newest first,
// at most 200 rows.
void BM_SearchNotes(benchmark::State& state, std::string pattern) {
  Core& core = database().core();  // filled before the timing starts
  std::size_t found = 0;
  for (auto _ : state) {
    auto notes = core.with_db([&](Connection& conn) {
      Statement stmt =
          prepare_checked(conn,
                          select_sql(kNoteColumns,
                                     "FROM notes WHERE deleted_at IS NULL AND plain LIKE ?1 ESCAPE '\\' "
                                     "ORDER BY updated_at DESC LIMIT 200"),
                          1);
      stmt.bind(1, pattern);
      std::vector<Note> out;
      while (stmt.step()) out.push_back(note_from_row(stmt));
      return out;
    });
    found = notes.size();
    benchmark::DoNotOptimize(notes);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_SearchNotes, common_word, std::string("%milk%"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchNotes, one_note, std::string("%#4321%"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchNotes, no_match, std::string("%zebra%"))->Unit(benchmark::kMicrosecond);

void BM_QueryLiveNotes(benchmark::State& state) {
  Core& core = database().core();
  std::size_t found = 0;
  for (auto _ : state) {
    auto notes = query_notes(core, NoteFilter::Live);
    found = notes.size();
    benchmark::DoNotOptimize(notes);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_QueryLiveNotes)->Unit(benchmark::kMillisecond);

// One whole-note save of an existing note (an edit), committed to disk.
void BM_SaveNote(benchmark::State& state) {
  Core& core = database().core();
  Note note = bench_note(4321);
  for (auto _ : state) {
    note.updatedAt += 1;
    save_note(core, note);
  }
}
BENCHMARK(BM_SaveNote)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quova

BENCHMARK_MAIN();
