"""Each row: a command, its arguments, and the answer the dev host must give."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from devhost_client import Checks, DevHost  # noqa: E402

host = DevHost(sys.argv[1])
check = Checks()

ROWS = [
    ("list_trash", None, {"ok": []}),
    ("search_notes", {"query": "no note says this"}, {"ok": []}),
    ("board_notes", {"id": "no-such-board"}, {"ok": []}),
    ("get_note", {"id": "missing"}, {"error": "note missing not found"}),
    ("get_board", {"id": "missing"}, {"error": "board missing not found"}),
    ("board_links", {"id": "no-such-board"}, {"ok": []}),
    ("add_link", {"boardId": "b", "a": "n", "b": "n"}, {"error": "pick two different notes"}),
    ("move_note_on_board", {"id": "missing", "x": 1, "y": 1}, {"error": "note missing not found"}),
    ("get_note", {"id": 42},
     {"error": "invalid args `id` for command `get_note`: invalid type: integer `42`, expected a string"}),
    ("get_note", {},
     {"error": "invalid args `id` for command `get_note`: command get_note missing required key id"}),
    ("search_notes", None,
     {"error": "invalid args `query` for command `search_notes`: command search_notes missing required key query"}),
    ("Get_note", {"id": "x"}, {"error": "Command Get_note not found"}),
    ("abc", None, {"error": "Command abc not found"}),
    ("a_name_of_twenty_two_", None, {"error": "Command a_name_of_twenty_two_ not found"}),
]

for cmd, args, want in ROWS:
    got = host.call(cmd, args)
    got.pop("id", None)
    check.equal(f"{cmd} {args}", got, want)

# A first start makes the welcome note, the one note the search finds, and
# opens the dashboard on its welcome page, then the note's window (the page
# takes the keyboard before the note shows).
found = host.call("search_notes", {"query": "wobbin"})["ok"]
check.equal("welcome note found", [n["plain"].split("\n")[0] for n in found], ["Hi! I'm a wobbin note."])
windows = host.control("windows")["ok"]
check.equal("welcome windows", [w["label"] for w in windows], ["dashboard", "note-" + found[0]["id"]])
# The desktops the (fake) window manager publishes, the current one active.
host.control("desktops", names=["Work", " Play "], current=1)
listed = host.call("list_desktops")["ok"]
check.equal("desktop labels", [(d["label"], d["active"]) for d in listed], [("Work", False), ("Play", True)])
check.equal("desktop keys", [(d["key"]["display"], d["key"]["index"], d["key"]["kind"]) for d in listed],
            [("windows", 1, "desktop"), ("windows", 2, "desktop")])
host.control("desktops", names=[], current=0)
check.equal("no desktop list", [(d["key"]["uuid"], d["label"]) for d in host.call("list_desktops")["ok"]],
            [("__primary__", "Desktop 1")])

# A new board opens its window and is listed.
board = host.call("new_board", {"name": " Desk "})["ok"]
check.equal("new board", (board["name"], board["emoji"], board["surface"]), ("Desk", "\U0001F4CC", "cork"))
check.equal("board window", "board-" + board["id"] in [w["label"] for w in host.control("windows")["ok"]], True)
check.equal("board listed", [(b["id"], b["noteCount"]) for b in host.call("list_boards")["ok"]], [(board["id"], 0)])

check.equal("exit code", host.close(), 0)
check.finish()
