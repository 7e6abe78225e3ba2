/*
 * Builds the tray menu from the settings and the board list, and routes its clicks. Each clickable
 * item's id names its action: a plain word such as "new" or "peek", or "action:board id" for a
 * board's submenu entry. Clicks arrive in on_tray_menu_event on the main thread, where "quit" ends
 * the program at once and every other id goes to a detached thread. That thread's
 * handle_tray_menu_item splits the id at its first colon into act_on_board, or passes it whole to
 * act. refresh_tray_menu rebuilds the whole menu and swaps it onto the existing icon.
 */
#include "tray/tray_menu.h"

#include <thread>

#include "dashboard/dashboard_window.h"
#include "notes/create_note.h"
#include "shell/key_chord.h"
#include "store/settings_store.h"
#include "tray/tray_board_actions.h"
#include "tray/tray_icon_png.h"
#include "windows/peek.h"
#include "windows/quit.h"

namespace quova {

namespace {

using Kind = TrayMenuItem::Kind;

// Shown only when it parses as a chord; anything else leaves the item without one.
std::string accelerator_of(const std::string& shortcut) {
  // The parsed chord is discarded; only whether parsing throws decides if the shortcut is shown.
  try {
    parse_key_chord(shortcut);
    return shortcut;
  } catch (const std::exception&) {
    return "";
  }
}

// The kind is left at TrayMenuItem's default, so every item built here is plain unless the caller
// changes it.
TrayMenuItem item(std::string id, std::string label, std::string accelerator = "") {
  TrayMenuItem entry;
  entry.id = std::move(id);
  entry.label = std::move(label);
  entry.accelerator = std::move(accelerator);
  return entry;
}

TrayMenuItem separator() {
  TrayMenuItem entry;
  entry.kind = Kind::Separator;
  return entry;
}

TrayMenuItem board_entry(const BoardListItem& listed) {
  const Board& board = listed.board;
  TrayMenuItem entry;
  entry.kind = Kind::Submenu;
  entry.id = "board:" + board.id;
  // A board with emoji E, name Work and 3 notes gives the label "E Work  (3)".
  entry.label = board.emoji + " " + board.name + "  (" + std::to_string(listed.noteCount) + ")";
  TrayMenuItem toggle = item("board-toggle:" + board.id, "Show on Desktop");
  toggle.kind = Kind::Check;
  // Ticked for any placement but Hidden, which matches tray_toggle_board: a ticked board is
  // hidden, an unticked one comes back.
  toggle.checked = board.placement != Placement::Hidden;
  entry.children = {
      item("board-new:" + board.id, "New Note on This Board"),
      toggle,
      item("board-here:" + board.id, "Move to This Desktop"),
      item("board-tidy:" + board.id, "Tidy Up"),
  };
  return entry;
}

TrayMenuItem boards_submenu(const std::vector<BoardListItem>& boards) {
  TrayMenuItem entry;
  entry.kind = Kind::Submenu;
  entry.id = "boards";
  entry.label = "Boards";
  for (const auto& listed : boards) entry.children.push_back(board_entry(listed));
  // A disabled placeholder keeps the submenu from being empty. Its id "none" has no colon and
  // matches no branch in act, so it does nothing.
  if (entry.children.empty()) {
    TrayMenuItem none = item("none", "No boards yet");
    none.enabled = false;
    entry.children.push_back(none);
  }
  return entry;
}

// An action name that matches none of these is ignored.
void act_on_board(App& app, std::string_view action, const std::string& board_id) {
  if (action == "board-new") return tray_new_note_on_board(app, board_id);
  if (action == "board-here") return tray_move_board_here(app, board_id);
  if (action == "board-tidy") return tray_tidy_board(app, board_id);
  if (action == "board-toggle") return tray_toggle_board(app, board_id);
}

void act(App& app, const std::string& id) {
  if (id == "new") {
    create_note(app, std::nullopt, std::nullopt, false);
  } else if (id == "new-board") {
    tray_new_board(app);
  } else if (id == "peek") {
    toggle_peek(app);
  } else if (id == "dashboard") {
    show_dashboard(app, std::nullopt);
  } else if (id == "backup" || id == "help") {
    show_dashboard(app, id);
  }
}

}  // namespace

TrayMenu tray_menu_for(const Settings& settings, const std::vector<BoardListItem>& boards) {
  return {
      item("new", "New Note", accelerator_of(settings.shortcutNew)),
      item("new-board", "New Board"),
      item("peek", "Peek at Notes", accelerator_of(settings.shortcutPeek)),
      separator(),
      item("dashboard", "Open Dashboard", accelerator_of(settings.shortcutDashboard)),
      boards_submenu(boards),
      separator(),
      item("backup", "Back Up or Restore\u2026"),
      item("help", "How It Works\u2026"),
      item("quit", "Quit Quova Notes"),
  };
}

TrayMenu build_tray_menu(App& app) {
  std::vector<BoardListItem> boards;
  try {
    // A failed listing leaves boards empty, so the submenu shows only the "No boards yet"
    // placeholder.
    boards = list_board_items(app);
  } catch (const std::exception&) {
    // The menu still reaches everything else.
  }
  return tray_menu_for(current_settings(app), boards);
}

void refresh_tray_menu(App& app) {
  try {
    // Before build_tray_icon has run there is no icon, and nothing is built.
    if (!app.shell().has_tray(kTrayId)) return;
    app.shell().set_tray_menu(kTrayId, build_tray_menu(app));
  } catch (const std::exception&) {
    // The icon keeps its previous menu.
  }
}

void build_tray_icon(App& app) {
  TrayIcon icon;
  icon.id = kTrayId;
  icon.tooltip = "Quova Notes";
  icon.png = std::string(tray_icon_png());
  icon.menu = build_tray_menu(app);
  // The App is captured by reference, so it must outlive the icon.
  icon.on_menu_event = [&app](const std::string& item_id) { on_tray_menu_event(app, item_id); };
  app.shell().build_tray(std::move(icon));
}

void on_tray_menu_event(App& app, const std::string& item_id) {
  // Quit is handled right here on the main thread, not handed to a worker thread.
  if (item_id == "quit") return end_program(app);
  // A slow action must not hold up the main thread, which delivers the clicks.
  std::thread([&app, item_id] { handle_tray_menu_item(app, item_id); }).detach();
}

void handle_tray_menu_item(App& app, const std::string& item_id) {
  try {
    // Splitting at the first colon: "board-tidy:abc" gives the action "board-tidy" and the board
    // id "abc". Any later colons stay in the id.
    if (const auto colon = item_id.find(':'); colon != std::string::npos) {
      act_on_board(app, std::string_view(item_id).substr(0, colon), item_id.substr(colon + 1));
    } else {
      act(app, item_id);
    }
  } catch (...) {
    // Nobody to report to: the actions announce what they did themselves.
  }
}

}  // namespace quova
