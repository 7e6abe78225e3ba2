"""A private X session for GUI checks: Xvfb on a display it picks itself, the
openbox window manager, and temporary HOME / XDG folders. Every process it
starts is recorded by pid and ended by pid."""

import os
import shutil
import signal
import subprocess
import tempfile
import time


def wait_until(condition, what, limit=60.0, step=0.1):
    """Polls `condition` until it holds; the limit only stops a broken run from hanging."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("gave up waiting for " + what)


class XSession:
    def __init__(self):
        self.processes = []
        self.apps = []  # (session wrapper, pid of the program)
        self.root = tempfile.mkdtemp(prefix="quova-gui-")
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number
        wm = subprocess.Popen(["openbox"], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(wm)
        wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=self.env(), capture_output=True).returncode == 0,
                   "the window manager")
        return self

    def __exit__(self, *exc):
        for wrapper, pid in self.apps:
            # The session bus daemon is the wrapper's other child: note it before the wrapper goes.
            helpers = [p for p in _children(wrapper.pid) if p != pid]
            end_pid(pid)
            try:
                wrapper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
            for helper in helpers:
                end_pid(helper)
        for process in reversed(self.processes):
            self.stop(process)
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self, **extra):
        home = os.path.join(self.root, "home")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display or "",
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "run"),
            "NO_AT_BRIDGE": "1",  # no accessibility bus daemons that would outlive the run
        }
        env.update(extra)
        for key in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            if not os.path.exists(env[key]):
                os.makedirs(env[key], mode=0o700)
        return env

    def start_app(self, program, env, log_name="app"):
        """Starts `program` under its own session bus; returns (process, pid of the program itself)."""
        pid_file = os.path.join(self.root, log_name + ".pid")
        log = open(os.path.join(self.root, log_name + ".log"), "wb")
        wrapper = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo $$ > "$0"; exec "$1"', pid_file, program],
            env=env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(wrapper)
        pid = wait_until(lambda: _read_pid(pid_file), "the program to start")
        self.apps.append((wrapper, pid))
        return wrapper, pid

    def start_session_bus(self):
        """A session bus of its own (ended with the session); returns its address."""
        read_end, write_end = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                               pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        os.close(write_end)
        with os.fdopen(read_end) as lines:
            address = lines.readline().strip()
        if not address:
            raise AssertionError("the session bus did not start")
        return address

    def start_on_bus(self, argv, env, log_name):
        """Starts `argv` directly, on whatever bus `env` names; returns the process."""
        log = open(os.path.join(self.root, log_name + ".log"), "wb")
        process = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        self.apps.append((process, process.pid))
        return process

    @staticmethod
    def exit_status(wrapper):
        """How the program under `wrapper` (from start_app) ended: its exit
        status, 128 + n for signal n (as dbus-run-session passes it on)."""
        try:
            return wrapper.wait(timeout=10)
        except subprocess.TimeoutExpired:
            return None

    def log(self, log_name="app"):
        try:
            with open(os.path.join(self.root, log_name + ".log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def _children(parent):
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[-1].split()
        except OSError:
            continue
        if int(fields[1]) == parent:
            found.append(int(name))
    return found


def _read_pid(path):
    try:
        with open(path) as f:
            text = f.read().strip()
        return int(text) if text else None
    except (OSError, ValueError):
        return None


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def end_pid(pid):
    if alive(pid):
        os.kill(pid, signal.SIGTERM)
        try:
            wait_until(lambda: not alive(pid), "pid %d to end" % pid, limit=10)
        except AssertionError:
            os.kill(pid, signal.SIGKILL)
