/*
 * Manages links between two notes of a board. Listing reads them straight from the store. Tying,
 * recolouring and cutting each write through the core's database and then announce a data change
 * so the pages reload.
 */
#include "boards/board_strings.h"

#include <algorithm>

#include "core/announce.h"
#include "core/clock.h"
#include "core/error.h"
#include "core/ids.h"
#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

// A non-null color adds a second parameter, and the statement is prepared with that count checked:
// 2 with a colour, 1 without.
void run_on_link(App& app, std::string_view sql, const std::string& id, const std::string* color) {
  app.core().with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, sql, color ? 2 : 1);
    stmt.bind(1, id);
    if (color) stmt.bind(2, *color);
    stmt.run();
  });
}

}  // namespace

std::vector<Link> board_links(App& app, const std::string& board_id) {
  return query_board_links(app.core(), board_id);
}

Link add_link(App& app, const std::string& board_id, const std::string& a, const std::string& b) {
  if (a == b) throw Error("pick two different notes");
  const std::vector<Link> links = query_board_links(app.core(), board_id);
  // Pairs match in either order, so tying b to a after a to b returns the first link instead of
  // making a second one.
  auto same_pair = [&](const Link& l) { return (l.a == a && l.b == b) || (l.a == b && l.b == a); };
  if (auto it = std::find_if(links.begin(), links.end(), same_pair); it != links.end()) return *it;
  Link link{new_id(), board_id, a, b, "red", now_ms()};
  save_link(app.core(), link);
  emit_data_changed(app);
  return link;
}

void set_link_color(App& app, const std::string& id, const std::string& color) {
  run_on_link(app, "UPDATE links SET color = ?2 WHERE id = ?1", id, &color);
  emit_data_changed(app);
}

void delete_link(App& app, const std::string& id) {
  run_on_link(app, "DELETE FROM links WHERE id = ?1", id, nullptr);
  emit_data_changed(app);
}

}  // namespace quova
