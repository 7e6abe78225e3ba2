"""Backing up and restoring through the dev host: the windows come back."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from devhost_client import Checks, DevHost  # noqa: E402

host = DevHost(sys.argv[1])
check = Checks()


def labels():
    """The note windows open (the welcome page's dashboard is not one of them)."""
    return [w["label"] for w in host.control("windows")["ok"] if w["label"].startswith("note-")]


welcome = labels()
check.equal("one note window at start", len(welcome), 1)
folder = os.path.join(host.data_dir, "cloud")
os.makedirs(folder)

summary = host.call("backup_to_folder", {"folder": folder})["ok"]
check.equal("written into the backups folder", os.path.dirname(summary["path"]),
            os.path.join(folder, "Quova Notes Backups"))
check.equal("counts", (summary["notes"], summary["boards"], summary["trashed"], summary["thisComputer"]),
            (1, 0, 0, True))
check.equal("read back", host.call("read_backup", {"path": summary["path"]})["ok"], summary)

note_id = welcome[0][len("note-"):]
host.call("trash_note", {"id": note_id})
host.control("tick", ms=1000)  # the note leaves with its animation
check.equal("trashed note's window gone", labels(), [])

host.take_events()
result = host.call("restore_backup", {"path": summary["path"], "replace": True})
result.pop("id", None)
check.equal("replace result", result, {"ok": {"notes": 1, "boards": 0, "offDesktop": 0}})
check.equal("the window is back", labels(), welcome)
check.true("data-changed announced", any(e["event"] == "data-changed" for e in host.take_events()))
check.true("a safety copy", len(os.listdir(os.path.join(host.data_dir, "Safety backups"))) == 1)

merged = host.call("restore_backup", {"path": summary["path"], "replace": False})["ok"]
check.equal("merge result", merged, {"notes": 1, "boards": 0, "offDesktop": 1})
check.equal("the merged copy waits off the desktop", labels(), welcome)

refused = host.call("backup_to_folder", {"folder": "cloud"})
refused.pop("id", None)
check.equal("relative path refused", refused, {"error": "\"cloud\" is not an absolute path"})
check.equal("status before any automatic backup", host.call("auto_backup_status")["ok"],
            {"lastAt": None, "lastPath": None, "lastError": None})
check.true("cloud folders listed", isinstance(host.call("cloud_folders")["ok"], list))

check.equal("exit code", host.close(), 0)
check.finish()
