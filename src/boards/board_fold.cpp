/*
 * Folding flips the stored collapsed flag, then animates the board's window toward the size
 * board_window_size gives for the new state. The animation starts on the main thread: it measures
 * the window's logical size, takes the next generation number for that window label from the
 * shared UI state, and plays precomputed frames one by one through run_after. Each frame first
 * checks that its generation is still the newest for the label, so starting a new animation stops
 * any older one.
 */
#include "boards/board_fold.h"

#include <cmath>
#include <limits>
#include <memory>

#include "boards/board_window.h"
#include "core/announce.h"
#include "core/clock.h"
#include "store/store.h"

namespace quova {

namespace {

// Held by a shared_ptr copied into every scheduled frame, so it lives until the last frame has
// run.
struct Animation {
  App& app;
  std::string label;
  std::uint64_t generation;
  std::vector<Size> frames;
};

std::size_t frame_count(double seconds) {
  // Clamped before the cast so huge or negative durations cannot overflow it; kFoldSeconds gives
  // 0.26 * 60 = 15.6, so 15 frames.
  const double wanted = std::fmin(std::fmax(seconds * 60.0, 0.0), double(std::numeric_limits<std::uint32_t>::max()));
  const auto n = static_cast<std::size_t>(std::isnan(wanted) ? 0.0 : std::trunc(wanted));
  return n < 2 ? 1 : n;
}

bool is_newest(const Animation& a) {
  auto core = a.app.core_ref();
  if (!core) return false;
  return core->with_ui([&](UiState& ui) { return ui.fold_generation[a.label] == a.generation; });
}

void play_frame(const std::shared_ptr<Animation>& a, std::size_t i) {
  if (!is_newest(*a)) return;
  try {
    a->app.shell().set_inner_size(a->label, a->frames[i].w, a->frames[i].h);
  } catch (const std::exception&) {
    // A missed frame is made up by the next one.
  }
  if (i + 1 >= a->frames.size()) return;
  try {
    a->app.shell().run_after(kFoldFrameGap, [a, i] { play_frame(a, i + 1); });
  } catch (const std::exception&) {
  }
}

void start_on_main_thread(App& app, const std::string& label, Size target) {
  auto inner = app.shell().inner_size(label);
  auto scale = app.shell().scale_factor(label);
  if (!inner || !scale || !(*scale > 0)) return;
  const Size from{inner->w / *scale, inner->h / *scale};
  // The generation is taken before the equality check, so an older animation stops even when
  // nothing new plays.
  const std::uint64_t generation =
      app.core().with_ui([&](UiState& ui) { return ++ui.fold_generation[label]; });
  // Already there: nothing to play, and an older animation heading elsewhere stops.
  if (from == target) return;
  play_frame(std::make_shared<Animation>(Animation{app, label, generation, fold_frames(from, target, kFoldSeconds)}),
             0);
}

}  // namespace

std::vector<Size> fold_frames(Size from, Size to, double seconds) {
  const std::size_t n = frame_count(seconds);
  std::vector<Size> frames;
  frames.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) {
    const double t = double(i) / double(n);
    // Smoothstep 3t² − 2t³ eases both ends: with 15 frames, frame 5 has t = 1/3 and e ≈ 0.26.
    const double e = t * t * (3 - 2 * t);
    frames.push_back({from.w + (to.w - from.w) * e, from.h + (to.h - from.h) * e});
  }
  frames.back() = to;
  return frames;
}

void animate_board_window(App& app, const Board& board) {
  const std::string label = board_label(board.id);
  if (!app.shell().has_window(label)) return;
  const Size target = board_window_size(app.core(), board);
  try {
    app.shell().post_main([&app, label, target] {
      try {
        start_on_main_thread(app, label, target);
      } catch (const std::exception&) {
        // A window that cannot be measured keeps its size.
      }
    });
  } catch (const std::exception&) {
  }
}

Board set_board_collapsed(App& app, const std::string& id, bool collapsed) {
  Board board = load_board(app.core(), id);
  // No save, announcement or animation when the state is unchanged.
  if (board.collapsed == collapsed) return board;
  board.collapsed = collapsed;
  board.updatedAt = now_ms();
  save_board(app.core(), board);
  emit_board_changed(app, board);
  animate_board_window(app, board);
  emit_data_changed(app);
  return board;
}

}  // namespace quova
