"""Typing into the focused window as a user would, one key at a time through
xdotool, with the moment each key was sent; and reading back how much of it
the program stored."""

import subprocess
import threading
import time

from app_checks import query

# Lower-case words and spaces: each key one character of the note's text.
WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa "
         "quebec romeo sierra tango uniform victor whiskey xray yankee zulu ")


class Typist:
    def __init__(self, env, text, every=0.12):
        self.env = env
        self.every = every
        self.text = text
        self.sent = []  # (character, monotonic time the key had gone to the X server)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        """Stops after the key being sent; returns the moment the last key went."""
        self._stop.set()
        self._thread.join()
        return self.sent[-1][1] if self.sent else None

    def wait(self):
        """Waits until every key of the text has gone."""
        self._thread.join()

    def typed(self):
        return "".join(c for c, _ in self.sent)

    def _run(self):
        for c in self.text:
            if self._stop.is_set():
                return
            started = time.monotonic()
            subprocess.run(["xdotool", "type", "--delay", "0", "--", c], env=self.env, timeout=30)
            self.sent.append((c, time.monotonic()))
            rest = self.every - (time.monotonic() - started)
            if rest > 0 and self._stop.wait(rest):
                return

    def sent_before(self, moment):
        """How many keys had gone by `moment`."""
        return sum(1 for _, at in self.sent if at <= moment)


def caret_at_end(env, facts):
    """Clicks into the note's writing, as a user starting to type does, and puts
    the caret after its last character."""
    subprocess.run(["xdotool", "mousemove", str(facts["x"] + facts["width"] // 2),
                    str(facts["y"] + facts["height"] * 3 // 5), "click", "1", "key", "ctrl+End"],
                   env=env, check=True, timeout=30)


def stored_plain(db_path, note_id):
    rows = query(db_path, "SELECT plain FROM notes WHERE id = ?", (note_id,))
    return rows[0][0] if rows else None


def stored_keys(db_path, note_id, typed):
    """How many of the typed keys the note holds: the most that its text ends
    with. The typing begins with a mark of its own (see `marked`), so text from
    before never counts."""
    plain = stored_plain(db_path, note_id) or ""
    for keys in range(len(typed), 0, -1):
        if plain.endswith(typed[:keys]):
            return keys
    return 0


def marked(text, mark):
    """The text to type, after a mark that nothing else in the note holds."""
    return "#%s %s" % (mark, text)
