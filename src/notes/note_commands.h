#pragma once
// The page commands that create, edit, trash and place notes: each reads its
// arguments and calls the body that owns its subject.

#include "commands/command.h"

namespace quova::note_commands {

Json new_note(const Call& call);
Json update_note(const Call& call);
Json set_note_scale(const Call& call);
Json set_note_collapsed(const Call& call);
Json touch_note(const Call& call);
Json duplicate_note(const Call& call);

Json trash_note(const Call& call);
Json restore_note(const Call& call);
Json purge_note(const Call& call);
Json empty_trash(const Call& call);

CommandResult list_notes(const Call& call);
Json reveal_note(const Call& call);
Json show_note(const Call& call);
Json set_note_everywhere(const Call& call);
Json move_note_to_desktop(const Call& call);
Json hide_note(const Call& call);

Json pin_note_to_board(const Call& call);
Json move_note_on_board(const Call& call);
Json take_note_off_board(const Call& call);
Json tear_off_note(const Call& call);
Json delete_board(const Call& call);

}  // namespace quova::note_commands
