#!/usr/bin/env python3
"""A private X display for the tests: Xvfb on a display number it picks itself
and, unless --no-window-manager is given, the openbox window manager, up and
ready for clients.

Prints the display's name (":N") on a line of its own once it is ready, then
keeps the server and the window manager running until its standard input
closes or it is told to end (SIGTERM, SIGINT, SIGHUP). It ends both and waits
until they are reaped before it exits, so a caller that waits for this process
knows the display is gone. A caller that dies closes the standard input, which
ends the display too; if this process itself is killed, the kernel ends its
two children (parent-death signal). When the display cannot be brought up it
says why on standard error, with what the server and window manager printed,
and exits 1.

The GUI checks, the X11 tests and the page tests all start their displays
through here, so they wait alike and recover alike on a busy machine."""

import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

# Under load a window manager took up to 7 s to come up with seven sessions
# starting at once; this is the limit for a machine that is broken, not slow.
READY_LIMIT = 30.0
# A freshly started Xvfb can still turn its first clients away, and openbox
# then ends at once: it is started again, up to this many times in all.
STARTS = 5
SCREEN = "1280x800x24"
# Keys do not repeat. A key a test presses and lets go is one key, however
# long a busy machine keeps the program sending it from letting go: with the
# server's usual repeat after 660 ms, "/tmp" was typed as "/tmmmp".
NO_KEY_REPEAT = "-r"
PR_SET_PDEATHSIG = 1
PARENT = os.getpid()


def _end_with_parent():
    """Run in each child before it executes: the kernel sends it SIGTERM when
    this process dies, however it dies."""
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    if os.getppid() != PARENT:  # this process died before the line above took effect
        os._exit(1)


def stop(process):
    """Ends the process if it runs: SIGTERM, SIGKILL after 10 s; reaped either way."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _text(log):
    log.seek(0)
    return log.read().decode("utf-8", "replace").strip()


class Display:
    def __init__(self, window_manager):
        self.window_manager = window_manager
        self.server = self.manager = None
        self.server_log = tempfile.TemporaryFile()
        self.manager_log = tempfile.TemporaryFile()
        self.name = None

    def start(self):
        """Brings the display up; returns None when it is ready, else why not."""
        read_end, write_end = os.pipe()
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp",
                 "+extension", "RANDR", NO_KEY_REPEAT],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=self.server_log, preexec_fn=_end_with_parent)
        except OSError as error:
            return "Xvfb could not start (scripts/setup installs it): %s" % error
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            return "Xvfb ended without a display (%s):\n%s" % (self.server.wait(), _text(self.server_log))
        self.name = ":" + number
        if not self.window_manager:
            return None
        return self._start_window_manager()

    def _start_window_manager(self):
        env = dict(os.environ, DISPLAY=self.name)
        deadline = time.monotonic() + READY_LIMIT
        starts = 0
        while time.monotonic() < deadline:
            if self.manager is None or self.manager.poll() is not None:
                if starts == STARTS:
                    break
                starts += 1
                try:
                    self.manager = subprocess.Popen(
                        ["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=self.manager_log, preexec_fn=_end_with_parent)
                except OSError as error:
                    return "openbox could not start (scripts/setup installs it): %s" % error
            if self._manager_ready(env):
                return None
            time.sleep(0.05)
        running = self.manager is not None and self.manager.poll() is None
        return "openbox did not come up on %s in %d s (%d start%s, %s); it said:\n%s" % (
            self.name, READY_LIMIT, starts, "" if starts == 1 else "s",
            "still starting" if running else "ended with %s" % self.manager.returncode, _text(self.manager_log))

    @staticmethod
    def _manager_ready(env):
        """The window manager has announced itself on the root window, desktops and all."""
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_NUMBER_OF_DESKTOPS"], env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True)
        return probe.returncode == 0 and "window id #" in probe.stdout and "DESKTOPS(CARDINAL) =" in probe.stdout

    def stop(self):
        stop(self.manager)
        stop(self.server)


def _end(signum, frame):
    raise SystemExit(0)


def main(argv):
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _end)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    display = Display(window_manager="--no-window-manager" not in argv)
    try:
        why = display.start()
        if why:
            sys.stderr.write(why + "\n")
            return 1
        sys.stdout.write(display.name + "\n")
        sys.stdout.flush()
        while sys.stdin.buffer.read(4096):
            pass
        return 0
    finally:
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, signal.SIG_IGN)  # a second request must not cut the clean-up short
        display.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
