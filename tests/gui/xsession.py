"""A private X session for GUI checks: Xvfb on a display it picks itself, the
openbox window manager (both through tests/support/x_display.py, which the X11
and page tests use too), and temporary HOME / XDG folders. Every process it
starts is recorded by pid and ended by pid; a process that one of them leaves
behind (a web process of a program that quit, a bus service) is adopted by the
checking process and ended with the session, before its folders go."""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
X_DISPLAY = os.path.join(SUPPORT, "x_display.py")
sys.path.insert(0, SUPPORT)
import x_display  # noqa: E402
PR_SET_CHILD_SUBREAPER = 36

# The processes started here, by pid: they are reaped through their Popen, so
# that their exit status stays theirs to read.
_started = {}


def wait_until(condition, what, limit=60.0, step=0.1):
    """Polls `condition` until it holds; the limit only stops a broken run from hanging."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("gave up waiting for " + what)


def waited(condition, what, limit=60.0, step=0.1):
    """Whether `condition` came to hold within the limit, for a check that
    reports the outcome itself rather than stopping on it."""
    try:
        wait_until(condition, what, limit, step)
        return True
    except AssertionError:
        return False


def _adopt_orphans():
    """Processes whose parent ends become children of this process rather than
    of init, so that none escapes the session's end and each is reaped at once."""
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def popen(argv, **options):
    process = subprocess.Popen(argv, **options)
    _started[process.pid] = process
    return process


class XSession:
    def __init__(self, window_manager=True):
        _adopt_orphans()
        self.window_manager = window_manager
        self.processes = []
        self.apps = []  # (session wrapper, pid of the program)
        self.root = tempfile.mkdtemp(prefix="quova-gui-")
        self.display = None
        self.server = None

    def __enter__(self):
        try:
            self._start_display()
        except BaseException:
            self.__exit__(None, None, None)  # nothing else has started yet
            raise
        return self

    def _start_display(self):
        env = self.env()
        del env["DISPLAY"]
        argv = [X_DISPLAY] + ([] if self.window_manager else ["--no-window-manager"])
        self.server = popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.display = self.server.stdout.readline().decode().strip()
        if not self.display:
            _, why = self.server.communicate(timeout=60)
            raise AssertionError("no X display: " + why.decode("utf-8", "replace"))

    def __exit__(self, kind, error, trace):
        if kind is not None and self.display:
            self._print_logs(error)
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
        _end_adopted(keep=self.server and self.server.pid)
        if self.server:
            try:
                self.server.communicate(timeout=30)  # closes its input, which ends the display
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.communicate()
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
        wrapper = popen(["dbus-run-session", "--", "sh", "-c", 'echo $$ > "$0"; exec "$1"', pid_file, program],
                        env=env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(wrapper)
        pid = wait_until(lambda: _read_pid(pid_file), "the program to start")
        self.apps.append((wrapper, pid))
        return wrapper, pid

    def start_session_bus(self):
        """A session bus of its own (ended with the session); returns its address."""
        read_end, write_end = os.pipe()
        bus = popen(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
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
        process = popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        self.apps.append((process, process.pid))
        return process

    def start(self, argv, env, **options):
        """Starts a helper (a compositing manager, say) that is ended with the session."""
        process = popen(argv, env=env, **options)
        self.processes.append(process)
        return process

    @staticmethod
    def run(argv, env, timeout):
        """Runs `argv` to its end, its output captured, as subprocess.run does.
        The output goes through files, not pipes: a helper the program leaves
        behind holding them (a bus daemon it had started, say) cannot hold the
        run past the program's end. What it leaves in its process group is
        ended with it; at the time-out, what it said so far is printed, every
        process it started is ended, and TimeoutExpired raised."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = popen(argv, env=env, stdout=out, stderr=err, start_new_session=True)
            end = time.monotonic() + timeout
            # Waited for unreaped: its group's id cannot go to another process before the group is ended.
            while os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None:
                if time.monotonic() > end:
                    _end_group(process.pid)
                    process.wait()
                    for stream in (out, err):
                        stream.seek(0)
                        sys.stdout.write(stream.read().decode("utf-8", "replace"))
                    raise subprocess.TimeoutExpired(argv, timeout)
                time.sleep(0.05)
            _end_group(process.pid)
            process.wait()
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(argv, process.returncode, out.read(), err.read())

    @staticmethod
    def exit_status(wrapper, limit=10):
        """How the program under `wrapper` (from start_app) ended: its exit
        status, 128 + n for signal n (as dbus-run-session passes it on); None
        when it has not ended within `limit` seconds."""
        try:
            return wrapper.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            return None

    def _print_logs(self, error):
        """What every program started in the session said, when a check stops
        on an error (a time-out, say) rather than on a failed check."""
        print("stopped: %s" % (error,))
        for name in sorted(os.listdir(self.root)):
            if name.endswith(".log"):
                print("--- %s" % name)
                print(self.log(name[:-4]))

    def log(self, log_name="app"):
        try:
            with open(os.path.join(self.root, log_name + ".log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    stop = staticmethod(x_display.stop)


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
    """Whether the process runs: neither gone nor a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def _ours(pid):
    """The Popen of a process started here that is not reaped yet."""
    process = _started.get(pid)
    if process is not None and process.poll() is not None:
        del _started[pid]  # reaped: the number may come back as another process
        return None
    return process


def _gone(pid):
    """Whether the process is reaped, not merely a zombie; reaps it when it is
    this process's own child."""
    if pid in _started:
        return _ours(pid) is None
    try:
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            return True
    except ChildProcessError:
        pass  # another process's child: its parent reaps it
    return not os.path.exists("/proc/%d" % pid)


def end_pid(pid, limit=10):
    """Ends the process and waits until it is reaped. A zombie is not enough:
    while the last of its threads winds down it still holds its X connection,
    and its windows stay on the screen for the next start's checks to find."""
    for signum in (signal.SIGTERM, signal.SIGKILL):
        if _gone(pid):
            return
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            return
        try:
            wait_until(lambda: _gone(pid), "pid %d to end" % pid, limit=limit, step=0.02)
            return
        except AssertionError:
            pass
    raise AssertionError("pid %d did not end" % pid)


def _end_group(leader):
    try:
        os.killpg(leader, signal.SIGKILL)
    except ProcessLookupError:
        pass


def _end_adopted(keep=None):
    """Ends the processes this one adopted (their parents ended before them)
    and the children they leave in turn; `keep` is left running."""
    for _ in range(20):
        strays = [pid for pid in _children(os.getpid()) if pid != keep and _ours(pid) is None]
        if not strays:
            return
        for pid in strays:
            end_pid(pid)
