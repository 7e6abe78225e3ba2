"""A note's life as a user lives it: made under the pointer on the second
monitor, written on, hidden, shown here on the first monitor, moved to the
other desktop, followed there, trashed, restored and thrown away for good.
Each step checks the stored note, the events in their order and the windows."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from devhost_client import Checks, DevHost  # noqa: E402

host = DevHost(sys.argv[1])
check = Checks()
MARGIN = 22


def ok(cmd, args=None):
    answer = host.call(cmd, args)
    if "ok" not in answer:
        check.failures.append(f"{cmd} {args}: {answer}")
        return None
    return answer["ok"]


def events():
    return [(e["event"], e["payload"]) for e in host.take_events()]


def windows():
    return {w["label"]: w for w in host.control("windows")["ok"]}


def listed(note_id):
    items = [i for i in ok("list_notes") if i["id"] == note_id]
    return (items[0]["status"], items[0]["location"]) if items else None


host.control("desktops", names=["Work", "Play"], current=0)
host.control("tick", ms=300)  # the desktop watcher sees the new list
host.control("monitors", list=[
    {"name": "left", "bounds": [0, 0, 1920, 1080], "work": [0, 0, 1920, 1040]},
    {"name": "right", "bounds": [1920, 0, 1280, 1024]},
])
host.take_events()

# Made under the pointer on the right monitor: its top strip under the pointer.
host.control("cursor", x=2500, y=300)
note = ok("new_note", {})
nid, label = note["id"], "note-" + note["id"]
check.equal("new: place", (note["x"], note["y"]), (2380, 276))
work = note["desktop"] or {}
check.equal("new: desktop", (note["placement"], work.get("label"), work.get("index")), ("desktop", "Work", 1))
check.equal("new: events", events(), [("data-changed", None)])
win = windows().get(label)
check.true("new: window open", win is not None)
if win:
    check.equal("new: address", win["address"], f"note.html?id={nid}&m=22&enter=slap")
    check.equal("new: window place", (win["x"], win["y"], win["w"], win["h"]),
                (2380 - MARGIN, 276 - MARGIN, 240 + 2 * MARGIN, 240 + 2 * MARGIN))
    check.true("new: visible", win["visible"])
check.equal("new: listed", listed(nid), ("here", "Work"))

# Written on: only the note itself is announced; the window stays as it is.
edited = ok("update_note", {"id": nid, "patch": {"content": '{"type":"doc"}', "plain": "buy milk"}})
check.equal("edit: stored", ok("get_note", {"id": nid}), edited)
check.equal("edit: events", events(), [("note-changed", edited)])
check.equal("edit: times", edited["updatedAt"], edited["touchedAt"])
check.equal("edit: window kept", windows()[label]["x"], 2380 - MARGIN)
check.equal("edit: found", [n["id"] for n in ok("search_notes", {"query": "milk"})], [nid])

# Hidden: it flies off, and its window closes once the flight is over.
check.equal("hide: answer", ok("hide_note", {"id": nid}), None)
check.equal("hide: events", events(),
            [("note-leaving", {"noteId": nid, "kind": "fly"}), ("data-changed", None)])
check.true("hide: window open during the flight", label in windows())
host.control("tick", ms=520)
check.true("hide: window closed", label not in windows())
check.equal("hide: listed", listed(nid), ("hidden", "Off the desktop"))

# Shown here, with the pointer on the left monitor: centred there, a third down,
# shifted by its creation time.
host.control("cursor", x=300, y=300)
shown = ok("show_note", {"id": nid, "here": True})
step = 14 * (note["createdAt"] % 7)
want = (840 + step, 800 / 3 + step)
check.equal("show: place", (shown["x"], shown["y"]), want)
check.equal("show: not hidden", shown["hidden"], False)
check.equal("show: events", events(), [("data-changed", None)])
win = windows().get(label)
check.true("show: window open", win is not None)
if win:
    check.equal("show: address", win["address"], f"note.html?id={nid}&m=22&enter=slap")
    check.equal("show: window place", (win["x"], win["y"]), (want[0] - MARGIN, want[1] - MARGIN))
    check.true("show: visible", win["visible"])

# Moved to the other desktop, named by a key whose id is out of date: it takes
# the desktop at that place as listed now. The window stays but is not shown here.
moved = ok("move_note_to_desktop", {"id": nid, "desktop": {**work, "uuid": "OUT-OF-DATE", "index": 2}})
play = moved["desktop"]
check.equal("move: desktop", (play["label"], play["index"]), ("Play", 2))
check.true("move: listed key", play["uuid"] not in ("OUT-OF-DATE", work["uuid"]))
check.equal("move: events", events(), [("data-changed", None)])
check.equal("move: listed", listed(nid), ("elsewhere", "Play"))
win = windows().get(label)
check.true("move: window open", win is not None)
check.true("move: not visible here", win is not None and not win["visible"])
check.equal("move: gone desktop", host.call("move_note_to_desktop", {
    "id": nid, "desktop": {**play, "uuid": "GONE", "index": 9}}).get("error"),
    "that desktop no longer exists")

# The user follows it to the other desktop.
host.control("desktops", names=["Work", "Play"], current=1)
host.control("tick", ms=300)
check.equal("switch: listed", listed(nid), ("here", "Play"))
check.true("switch: window shown", windows().get(label, {}).get("visible"))
host.take_events()

# Trashed: it crumples, its window closes afterwards, and it waits in the trash.
check.equal("trash: answer", ok("trash_note", {"id": nid}), None)
check.equal("trash: events", events(),
            [("note-leaving", {"noteId": nid, "kind": "crumple"}), ("data-changed", None)])
host.control("tick", ms=520)
check.true("trash: window closed", label not in windows())
check.equal("trash: listed", listed(nid), None)
check.equal("trash: in the trash", [n["id"] for n in ok("list_trash")], [nid])

# Restored: back where it was, on its desktop, with its window.
check.equal("restore: answer", ok("restore_note", {"id": nid}), None)
restored = ok("get_note", {"id": nid})
check.equal("restore: place", (restored["x"], restored["y"], restored["desktop"]), (want[0], want[1], play))
check.equal("restore: live", restored["deletedAt"], None)
check.equal("restore: events", events(), [("data-changed", None)])
win = windows().get(label)
check.true("restore: window open", win is not None)
if win:
    check.equal("restore: address", win["address"], f"note.html?id={nid}&m=22&enter=slap")
    check.true("restore: visible", win["visible"])
check.equal("restore: listed", listed(nid), ("here", "Play"))

# Thrown away for good: the trash empties and the note is gone.
ok("trash_note", {"id": nid})
host.control("tick", ms=520)
host.take_events()
check.equal("empty: count", ok("empty_trash"), 1)
check.equal("empty: events", events(), [("data-changed", None)])
check.equal("empty: trash", ok("list_trash"), [])
check.equal("empty: gone", host.call("get_note", {"id": nid}).get("error"), f"note {nid} not found")
check.true("empty: window closed", label not in windows())

check.equal("exit code", host.close(), 0)
check.finish()
