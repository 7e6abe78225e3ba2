"""The dev host meets input that must not end it or stop it answering: lines
that are JSON but not objects, text nested too deeply, a tick of any length,
and, in HTTP mode, clients that send nothing, never read their event stream,
or arrive when no descriptor is left."""

import json
import os
import queue
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from devhost_client import Checks  # noqa: E402

binary = sys.argv[1]
check = Checks()
ANSWER_WAIT = 20  # seconds; only bounds a broken host, a working one answers at once


class Host:
    """The host with its output read on a thread, so a silent host fails a check
    instead of hanging it."""

    def __init__(self, *extra, limit_files=None):
        self.data_dir = tempfile.mkdtemp(prefix="quova-hostile-")
        pages = tempfile.mkdtemp(prefix="quova-hostile-pages-")
        self._dirs = [self.data_dir, pages]
        args = [binary, "--data-dir", self.data_dir]
        if "http" in extra:
            args += ["--http", "0", "--pages", pages]

        def limit():
            if limit_files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (limit_files, limit_files))

        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     bufsize=1, preexec_fn=limit)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.ready = self.next_answer(lambda line: "ready" in line)

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(json.loads(line))
        self.lines.put(None)

    def next_answer(self, wanted):
        deadline = time.monotonic() + ANSWER_WAIT
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None or wanted(line):
                return line

    def send(self, text, answer_id=None):
        """Sends one raw line; gives the answer with `answer_id`, or the next one."""
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return self.next_answer(lambda line: "event" not in line and line.get("id") == answer_id)

    def alive(self):
        answer = self.send(json.dumps({"id": 99, "cmd": "get_settings"}), 99)
        return answer is not None and "ok" in answer

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for d in self._dirs:
            shutil.rmtree(d, ignore_errors=True)


def deep(depth):
    return '{"a":' * depth + "1" + ',"b":2}' * depth


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Lines.
host = Host()
try:
    for line in ("[1,2]", "42", '"text"', "null", "true"):
        check.equal(f"line {line}", host.send(line),
                    {"id": None, "error": "unreadable line: a line is one JSON object"})
    answer = host.send('{"id":5,"cmd":"get_settings","args":' + deep(100000) + "}")
    check.equal("deep line", answer, {"id": None, "error": "unreadable line: JSON nested more than 256 levels deep"})
    for ms in (2**63 - 1, -5, 1.5, "10"):
        answer = host.send(json.dumps({"id": 6, "control": "tick", "ms": ms}), 6)
        check.true(f"tick {ms!r} answered with an error", answer is not None and "error" in answer)
    check.equal("a day's tick", host.send(json.dumps({"id": 7, "control": "tick", "ms": 86_400_000}), 7),
                {"id": 7, "ok": None})
    check.true("still answering", host.alive())
finally:
    host.close()

# HTTP mode.
host = Host("http")
port = host.ready["port"]
try:
    # A client that connects and sends nothing is let go.
    idle = socket.create_connection(("127.0.0.1", port))
    idle.settimeout(ANSWER_WAIT)
    try:
        while idle.recv(4096):
            pass  # a short refusal may come first
        closed = True
    except socket.timeout:
        closed = False
    check.true("idle connection closed", closed)
    idle.close()

    # An event-stream client that never reads holds up no call.
    stalled = socket.socket()
    stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    stalled.connect(("127.0.0.1", port))
    stalled.sendall(b"GET /__quova/events?label=dashboard HTTP/1.1\r\nHost: x\r\n\r\n")
    payload = "x" * 65536
    answered = 0
    for i in range(200):
        if host.send(json.dumps({"id": 1000 + i, "control": "announce", "event": "data-changed",
                                 "payload": payload}), 1000 + i) is None:
            break
        answered += 1
    check.equal("announcements answered beside a stream that is never read", answered, 200)
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/__quova/bootstrap?label=dashboard", timeout=10) as r:
        check.equal("pages still served", r.status, 200)
    stalled.close()
    check.true("still answering", host.alive())
finally:
    host.close()

# HTTP mode with few descriptors: clients that find none left wait, and the
# host does not spin meanwhile.
host = Host("http", limit_files=48)
port = host.ready["port"]
clients = []
try:
    for _ in range(80):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        clients.append(s)
    time.sleep(0.5)
    before = cpu_seconds(host.proc.pid)
    time.sleep(2)
    used = cpu_seconds(host.proc.pid) - before
    check.true(f"no busy loop while out of descriptors ({used:.2f} s of CPU in 2 s)", used < 0.5)
    for s in clients:
        s.close()
    clients = []
    check.true("still answering", host.alive())
finally:
    for s in clients:
        s.close()
    host.close()

check.finish()
