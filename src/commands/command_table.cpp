/*
 * Maps each page command name to where it runs and to its body, and finds a command by name. The
 * table is built once, on first use, as a function-local static. The span handed out and the
 * pointers find_command returns point into that same storage for the rest of the program's life.
 */
#include "commands/command_table.h"

#include <vector>

#include "backups/backup_commands.h"
#include "boards/board_commands.h"
#include "boards/board_list.h"
#include "commands/data_commands.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/first_lists.h"
#include "desktops/desktop_commands.h"
#include "windows/drag.h"
#include "notes/note_commands.h"
#include "windows/peek.h"
#include "settings/settings_commands.h"

namespace quova {

// The one list of command names. Each area keeps its bodies next to its own
// code and adds its lines here.
std::span<const Command> command_table() {
  // The Runs value decides threading: Sync bodies answer inside the dispatcher on the delivering
  // thread, and Async ones are queued on the worker pool. An async call with a string "id"
  // argument waits in that record's lane. The dispatcher rejects names shorter than 4 or longer
  // than 21 characters before searching here, and "peek" and "move_board_to_desktop" sit exactly
  // at those bounds, so a new name outside them would never be found. The list_desktops lambda
  // adapts list_desktops_json, which takes the App, to the Call signature.
  static const std::vector<Command> table = {
      {"get_note", Runs::Sync, data_commands::get_note},
      {"search_notes", Runs::Sync, data_commands::search_notes},
      {"list_trash", Runs::Sync, answered_ahead_or("list_trash", data_commands::list_trash)},
      {"board_notes", Runs::Sync, data_commands::board_notes},
      {"list_notes", Runs::Sync, answered_ahead_or("list_notes", note_commands::list_notes)},
      {"new_note", Runs::Async, note_commands::new_note},
      {"update_note", Runs::Async, note_commands::update_note},
      {"set_note_scale", Runs::Sync, note_commands::set_note_scale},
      {"set_note_collapsed", Runs::Sync, note_commands::set_note_collapsed},
      {"touch_note", Runs::Sync, note_commands::touch_note},
      {"duplicate_note", Runs::Async, note_commands::duplicate_note},
      {"trash_note", Runs::Sync, note_commands::trash_note},
      {"restore_note", Runs::Async, note_commands::restore_note},
      {"purge_note", Runs::Sync, note_commands::purge_note},
      {"empty_trash", Runs::Sync, note_commands::empty_trash},
      {"reveal_note", Runs::Async, note_commands::reveal_note},
      {"hide_note", Runs::Sync, note_commands::hide_note},
      {"show_note", Runs::Async, note_commands::show_note},
      {"set_note_everywhere", Runs::Async, note_commands::set_note_everywhere},
      {"move_note_to_desktop", Runs::Async, note_commands::move_note_to_desktop},
      {"list_desktops", Runs::Sync, [](const Call& call) { return list_desktops_json(call.app); }},
      {"list_boards", Runs::Sync, answered_ahead_or("list_boards", board_commands::list_boards)},
      {"get_board", Runs::Sync, board_commands::get_board},
      {"new_board", Runs::Async, board_commands::new_board},
      {"update_board", Runs::Async, board_commands::update_board},
      {"resize_board", Runs::Sync, board_commands::resize_board},
      {"set_board_collapsed", Runs::Async, board_commands::set_board_collapsed},
      {"fit_board_strip", Runs::Async, board_commands::fit_board_strip},
      {"tidy_board", Runs::Sync, board_commands::tidy_board},
      {"move_board_here", Runs::Async, board_commands::move_board_here},
      {"move_board_to_desktop", Runs::Async, board_commands::move_board_to_desktop},
      {"pin_note_to_board", Runs::Async, note_commands::pin_note_to_board},
      {"move_note_on_board", Runs::Sync, note_commands::move_note_on_board},
      {"take_note_off_board", Runs::Async, note_commands::take_note_off_board},
      {"tear_off_note", Runs::Async, note_commands::tear_off_note},
      {"delete_board", Runs::Async, note_commands::delete_board},
      {"board_links", Runs::Sync, board_commands::board_links},
      {"add_link", Runs::Sync, board_commands::add_link},
      {"set_link_color", Runs::Sync, board_commands::set_link_color},
      {"delete_link", Runs::Sync, board_commands::delete_link},
      {"get_settings", Runs::Sync, settings_commands::get_settings},
      {"save_settings", Runs::Async, settings_commands::save_settings},
      {"open_dashboard", Runs::Async, dashboard_commands::open_dashboard},
      {"peek", Runs::Sync, peek_commands::peek},
      {"haptic", Runs::Sync, peek_commands::haptic},
      {"begin_drag", Runs::Sync, drag_commands::begin_drag},
      {"backup_to_file", Runs::Async, backup_commands::backup_to_file},
      {"backup_to_folder", Runs::Async, backup_commands::backup_to_folder},
      {"read_backup", Runs::Sync, backup_commands::read_backup},
      {"restore_backup", Runs::Async, backup_commands::restore_backup},
      {"auto_backup_status", Runs::Sync, backup_commands::auto_backup_status},
      {"cloud_folders", Runs::Sync, backup_commands::cloud_folders},
  };
  return table;
}

// A linear search in table order: the first match wins, so a later entry with the same name would
// never be found, and an unknown name gives null.
const Command* find_command(std::string_view name) {
  for (const auto& command : command_table()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace quova
