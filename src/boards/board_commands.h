#pragma once
// The page commands on boards and their strings: each reads its arguments and
// calls the body that owns its subject.

#include "commands/command.h"

namespace quova::board_commands {

Json new_board(const Call& call);
Json get_board(const Call& call);
Json update_board(const Call& call);
Json set_board_collapsed(const Call& call);
Json resize_board(const Call& call);
// { id, width } -> null: the width the board's page needs for its folded strip.
Json fit_board_strip(const Call& call);
Json tidy_board(const Call& call);
Json move_board_here(const Call& call);
Json move_board_to_desktop(const Call& call);

Json board_links(const Call& call);
Json add_link(const Call& call);
Json set_link_color(const Call& call);
Json delete_link(const Call& call);

}  // namespace quova::board_commands
