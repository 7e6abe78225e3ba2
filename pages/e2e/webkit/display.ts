// An X display for the browser: the one the tests run on, or, when there is
// none, a private Xvfb with openbox (a window manager gives the browser's
// window the focus, as a desktop would).
import { spawn, type ChildProcess } from "node:child_process";
import { fileURLToPath } from "node:url";

export interface Display {
  name: string;
  close(): Promise<void>;
}

/** Processes started and not yet ended; true for those that lead a process group. */
const started = new Map<ChildProcess, boolean>();
// A test process that ends without closing still takes its browser along (its
// X display ends by itself, as the process's end closes the display's input).
process.once("exit", () => {
  for (const [child, group] of started) {
    try {
      if (group && child.pid) process.kill(-child.pid, "SIGKILL");
      else child.kill("SIGKILL");
    } catch {
      // already gone
    }
  }
});

export function track(child: ChildProcess, group = false): void {
  started.set(child, group);
  child.once("exit", () => started.delete(child));
}

export async function stop(child: ChildProcess | undefined, signal: NodeJS.Signals = "SIGTERM"): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((ok) => child.once("exit", ok));
  child.kill(signal);
  const late = setTimeout(() => child.kill("SIGKILL"), 3000);
  await ended;
  clearTimeout(late);
}

// The one start-up routine of every test display (the native checks use it
// too): Xvfb and openbox, waited for and started again as a busy machine needs.
const X_DISPLAY = fileURLToPath(new URL("../../../tests/support/x_display.py", import.meta.url));

/** A private Xvfb with openbox, brought up by the shared routine; it ends when its input closes. */
async function startPrivateDisplay(): Promise<Display> {
  const routine = spawn(X_DISPLAY, [], { stdio: ["pipe", "pipe", "pipe"] });
  let errors = "";
  routine.stderr!.on("data", (chunk) => (errors += String(chunk)));
  const said = new Promise((ok) => routine.stderr!.once("close", ok));
  const ended = new Promise<number | null>((ok) => routine.once("exit", ok));
  const name = await new Promise<string>((ok, fail) => {
    let text = "";
    routine.once("error", (error) => fail(new Error(`${X_DISPLAY} could not start: ${error.message}`)));
    routine.stdout!.on("data", (chunk) => {
      text += String(chunk);
      if (text.includes("\n")) ok(text.trim());
    });
    // Once a name came, its end is the close below: this no longer counts.
    void ended.then(async (code) => {
      await said;
      fail(new Error(`no X display (${code}): ${errors.trim()}`));
    });
  });
  return {
    name,
    close: async () => {
      routine.stdin!.end();
      await ended;
    },
  };
}

/** The display to open the browser on; a private one is closed with it. */
export async function openDisplay(): Promise<Display> {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, close: async () => {} };
  return startPrivateDisplay();
}
