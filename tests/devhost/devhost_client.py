"""A small client for quova-devhost: starts it on a temporary data folder and
exchanges JSON lines with it."""

import json
import os
import shutil
import subprocess
import sys
import tempfile


class DevHost:
    def __init__(self, binary, data_dir=None):
        self._own_dir = data_dir is None
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="quova-devhost-")
        self.proc = subprocess.Popen(
            [binary, "--data-dir", self.data_dir],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.events = []
        self._next_id = 1
        # Set-up may announce (a first start makes the welcome note) before ready.
        while True:
            first = self._read()
            if "event" in first:
                self.events.append(first)
                continue
            if first != {"ready": True}:
                raise RuntimeError(f"dev host did not start: {first!r}")
            break

    def _read(self):
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("dev host ended")
        return json.loads(line)

    def _send(self, message):
        message["id"] = self._next_id
        self._next_id += 1
        self.proc.stdin.write(json.dumps(message) + "\n")
        self.proc.stdin.flush()
        while True:
            line = self._read()
            if "event" in line:
                self.events.append(line)
            elif line.get("id") == message["id"]:
                return line

    def call(self, cmd, args=None, window="dashboard"):
        message = {"window": window, "cmd": cmd}
        if args is not None:
            message["args"] = args
        return self._send(message)

    def control(self, name, **fields):
        return self._send({"control": name, **fields})

    def take_events(self):
        events, self.events = self.events, []
        return events

    def close(self):
        self.proc.stdin.close()
        code = self.proc.wait(timeout=30)
        if self._own_dir:
            shutil.rmtree(self.data_dir, ignore_errors=True)
        return code


class Checks:
    """Collects failures and reports them once, so one run shows every fault."""

    def __init__(self):
        self.failures = []

    def equal(self, what, got, want):
        if got != want:
            self.failures.append(f"{what}: got {got!r}, want {want!r}")

    def true(self, what, value):
        if not value:
            self.failures.append(f"{what}: not true")

    def finish(self):
        for f in self.failures:
            print("FAIL", f)
        print("ok" if not self.failures else f"{len(self.failures)} failure(s)")
        sys.exit(1 if self.failures else 0)
