#pragma once
// Strings tied between two notes of a board: listing, tying, colouring and
// cutting them.

#include <string>
#include <vector>

#include "core/app.h"
#include "model/records.h"

namespace quova {

// The board's links, oldest first; any id gives a list.
std::vector<Link> board_links(App& app, const std::string& board_id);
// The link between a and b on the board, in either order: the existing one
// unchanged, else a new red one. "pick two different notes" when a is b.
Link add_link(App& app, const std::string& board_id, const std::string& a, const std::string& b);
void set_link_color(App& app, const std::string& id, const std::string& color);
void delete_link(App& app, const std::string& id);

}  // namespace quova
