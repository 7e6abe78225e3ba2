"""The HTTP mode: pages with their security policy, the key-checked call channel,
and announcements as server-sent events."""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from devhost_client import Checks  # noqa: E402

binary = sys.argv[1]
check = Checks()
data_dir = tempfile.mkdtemp(prefix="quova-http-")
pages = tempfile.mkdtemp(prefix="quova-pages-")
with open(os.path.join(pages, "note.html"), "w") as f:
    f.write("<!doctype html><title>note</title>")

proc = subprocess.Popen([binary, "--data-dir", data_dir, "--http", "0", "--pages", pages],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
ready = json.loads(proc.stdout.readline())
while "event" in ready:  # set-up may announce before it is ready
    ready = json.loads(proc.stdout.readline())
base = f"http://127.0.0.1:{ready['port']}"


def get(path):
    with urllib.request.urlopen(base + path, timeout=10) as r:
        return r.status, dict(r.headers), r.read().decode()


def raw_request(text):
    """Sends `text` as it stands and gives back the status line of the answer."""
    with socket.create_connection(("127.0.0.1", ready["port"]), timeout=10) as s:
        s.sendall(text.encode())
        return s.makefile("rb").readline().decode().strip()


def post(body):
    req = urllib.request.Request(base + "/__quova/invoke", data=json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json"}, method="POST")
    with urllib.request.urlopen(req, timeout=10) as r:
        return json.loads(r.read())


try:
    status, headers, body = get("/note.html?id=x&m=22&enter=")
    check.equal("page status", status, 200)
    check.true("page body", "<title>note</title>" in body)
    check.true("csp header", "script-src 'self'" in headers.get("Content-Security-Policy", ""))
    check.equal("content type", headers.get("Content-Type"), "text/html; charset=utf-8")
    try:
        get("/../etc/passwd")
        check.true("path escape refused", False)
    except urllib.error.HTTPError as e:
        check.equal("path escape refused", e.code, 404)

    # A request the server cannot read is turned away; the host goes on serving.
    for length in ("abc", "-1", "99999999999999999999999"):
        check.equal(f"content length {length!r} refused",
                    raw_request(f"POST /__quova/invoke HTTP/1.1\r\nContent-Length: {length}\r\n\r\n"),
                    "HTTP/1.1 400 Bad Request")

    _, _, boot = get("/__quova/bootstrap?label=note-x")
    boot = json.loads(boot)
    check.equal("bootstrap label", boot["label"], "note-x")
    key = boot["key"]
    check.equal("key length", len(key), 20)

    check.equal("wrong key", post({"key": "x" * 20, "label": "dashboard", "cmd": "get_settings"}),
                {"error": "invalid invoke key"})
    settings = post({"key": key, "label": "dashboard", "cmd": "get_settings"})
    check.equal("get_settings default colour", settings.get("ok", {}).get("defaultColor"), "canary")
    check.equal("unknown command", post({"key": key, "label": "dashboard", "cmd": "nope_nope"}),
                {"error": "Command nope_nope not found"})

    # An event stream receives what the program announces.
    received = []
    stream = urllib.request.urlopen(base + "/__quova/events?label=dashboard", timeout=10)

    def read_stream():
        for raw in stream:
            line = raw.decode().strip()
            if line.startswith("data: "):
                received.append(json.loads(line[6:]))
                return

    reader = threading.Thread(target=read_stream)
    reader.start()
    proc.stdin.write(json.dumps({"id": 1, "control": "announce", "event": "data-changed",
                                 "payload": None}) + "\n")
    proc.stdin.flush()
    reader.join(timeout=10)
    check.equal("event delivered", received, [{"event": "data-changed", "payload": None}])

    # The file dialogs answer the path chosen, or null for a cancel.
    proc.stdin.write(json.dumps({"id": 2, "control": "dialog", "answer": "/home/me/b.json"}) + "\n")
    proc.stdin.flush()
    while json.loads(proc.stdout.readline()).get("id") != 2:
        pass
    save = {"title": "Back up", "defaultPath": "Quova Notes backup 2026-12-14.json",
            "filters": [{"name": "Quova Notes backup", "extensions": ["json"]}]}
    check.equal("save dialog", post({"key": key, "label": "dashboard", "cmd": "shell:save_dialog", "args": save}),
                {"ok": "/home/me/b.json"})
    check.equal("cancelled dialog", post({"key": key, "label": "dashboard", "cmd": "shell:open_dialog",
                                          "args": {"directory": True}}), {"ok": None})
    check.equal("faulty dialog", post({"key": key, "label": "dashboard", "cmd": "shell:open_dialog",
                                       "args": {"filters": "json"}}),
                {"error": "invalid dialog argument `filters`: expected an array"})
finally:
    proc.terminate()
    check.equal("stops on a signal", proc.wait(timeout=10), 0)
    shutil.rmtree(data_dir, ignore_errors=True)
    shutil.rmtree(pages, ignore_errors=True)
check.finish()
