// An X display for the browser: the one the tests run on, or, when there is
// none, a private Xvfb with openbox (a window manager gives the browser's
// window the focus, as a desktop would).
import { spawn, spawnSync, type ChildProcess } from "node:child_process";

export interface Display {
  name: string;
  close(): Promise<void>;
}

/** Processes started and not yet ended; true for those that lead a process group. */
const started = new Map<ChildProcess, boolean>();
// A test process that ends without closing still takes its X server and
// browser along.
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

async function until(what: string, deadlineMs: number, check: () => boolean): Promise<void> {
  const end = Date.now() + deadlineMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

async function startXvfb(): Promise<{ server: ChildProcess; name: string }> {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  track(server);
  let errors = "";
  server.stderr!.on("data", (chunk) => (errors += String(chunk)));
  const number = await new Promise<string>((ok, fail) => {
    let text = "";
    server.once("error", (error) => fail(new Error(`Xvfb could not start (scripts/setup installs it): ${error.message}`)));
    server.once("exit", (code) => fail(new Error(`Xvfb ended (${code}): ${errors}`)));
    server.stdio[3]!.on("data", (chunk) => {
      text += String(chunk);
      if (text.includes("\n")) ok(text.trim());
    });
  });
  server.removeAllListeners("exit");
  return { server, name: `:${number}` };
}

/** The display to open the browser on; a private one is closed with it. */
export async function openDisplay(): Promise<Display> {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, close: async () => {} };
  const { server, name } = await startXvfb();
  const manager = spawn("openbox", ["--sm-disable"], { env: { ...process.env, DISPLAY: name }, stdio: "ignore" });
  track(manager);
  try {
    await until("openbox", 10_000, () => {
      const probe = spawnSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env: { ...process.env, DISPLAY: name } });
      return probe.status === 0 && String(probe.stdout).includes("window id");
    });
  } catch (error) {
    await stop(manager);
    await stop(server);
    throw error;
  }
  return {
    name,
    close: async () => {
      await stop(manager);
      await stop(server);
    },
  };
}
