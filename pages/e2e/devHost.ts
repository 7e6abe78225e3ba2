// The program's dev host in HTTP mode, for browser tests: the real core,
// store and commands on fakes, serving the built pages. Calls and controls go
// in as JSON lines on its standard input; its answers and announcements come
// out as JSON lines.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const PAGES = resolve(__dirname, "..");

/** The dev host binary: QUOVA_DEVHOST, else the project's build folder. */
export function devHostPath(): string {
  return process.env.QUOVA_DEVHOST ? resolve(process.env.QUOVA_DEVHOST) : resolve(PAGES, "../build/quova-devhost");
}

export interface Announcement {
  event: string;
  target: string | null;
  payload: unknown;
}

export interface OpenWindow {
  label: string;
  address: string;
  visible: boolean;
  focused: boolean;
  layer: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export class DevHost {
  readonly announcements: Announcement[] = [];
  private nextId = 1;
  private waiting = new Map<number, { ok: (value: unknown) => void; fail: (error: Error) => void }>();
  private stderr = "";

  private constructor(
    private readonly child: ChildProcessWithoutNullStreams,
    private readonly dataDir: string,
    readonly url: string,
  ) {}

  /**
   * Starts the host on a fresh data folder and waits until it serves the
   * pages (dist/ unless given). `home` is the home folder the program sees,
   * where it looks for the folders of cloud drives (the user's own unless given).
   * `dataDir` is a data folder made beforehand (a seeded library); it is
   * removed with the host like a fresh one.
   */
  static async start(options: { pages?: string; home?: string; dataDir?: string } = {}): Promise<DevHost> {
    const binary = devHostPath();
    if (!existsSync(binary)) {
      throw new Error(
        `the dev host is missing at ${binary}: build it first (scripts/build) or point QUOVA_DEVHOST at a built quova-devhost`,
      );
    }
    const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), "quova-page-tests-"));
    const child = spawn(binary, ["--data-dir", dataDir, "--http", "0", "--pages", options.pages ?? resolve(PAGES, "dist")], {
      stdio: ["pipe", "pipe", "pipe"],
      env: options.home === undefined ? process.env : { ...process.env, HOME: options.home },
    });
    let host: DevHost | null = null;
    let stderr = "";
    child.stderr.on("data", (chunk) => {
      stderr += String(chunk);
      if (host) host.stderr += String(chunk);
    });
    const lines = createInterface({ input: child.stdout });
    // Set-up may announce before the host is ready (the welcome note).
    const early: string[] = [];
    const port = await new Promise<number>((ok, fail) => {
      child.once("exit", (code) => fail(new Error(`the dev host ended (${code}) before it was ready: ${stderr}`)));
      child.once("error", fail);
      lines.on("line", (line) => {
        if (host) return host.read(line);
        const message = JSON.parse(line);
        if (message.ready) ok(message.port);
        else early.push(line);
      });
    });
    host = new DevHost(child, dataDir, `http://127.0.0.1:${port}`);
    host.stderr = stderr;
    for (const line of early) host.read(line);
    child.removeAllListeners("exit");
    child.on("exit", () => {
      for (const { fail } of host!.waiting.values()) fail(new Error(`the dev host ended: ${host!.stderr}`));
      host!.waiting.clear();
    });
    return host;
  }

  private read(line: string): void {
    const message = JSON.parse(line);
    if (typeof message.event === "string") {
      this.announcements.push(message as Announcement);
      return;
    }
    const waiter = this.waiting.get(message.id);
    if (!waiter) return;
    this.waiting.delete(message.id);
    if ("error" in message) waiter.fail(new Error(String(message.error)));
    else waiter.ok(message.ok);
  }

  private send(line: Record<string, unknown>): Promise<unknown> {
    const id = this.nextId++;
    return new Promise((ok, fail) => {
      this.waiting.set(id, { ok, fail });
      this.child.stdin.write(`${JSON.stringify({ id, ...line })}\n`);
    });
  }

  /** Calls a command as the window `window` would (default: the dashboard). */
  call<T = unknown>(cmd: string, args: Record<string, unknown> = {}, window = "dashboard"): Promise<T> {
    return this.send({ cmd, args, window }) as Promise<T>;
  }

  control<T = unknown>(name: string, fields: Record<string, unknown> = {}): Promise<T> {
    return this.send({ control: name, ...fields }) as Promise<T>;
  }

  /** Announces an event as the program would, to every window or to one. */
  announce(event: string, payload: unknown, target?: string): Promise<unknown> {
    return this.control("announce", target === undefined ? { event, payload } : { event, payload, target });
  }

  /** What the next file dialog a page opens answers: a path, or null for a cancel. */
  answerDialog(answer: string | null): Promise<unknown> {
    return this.control("dialog", { answer });
  }

  windows(): Promise<OpenWindow[]> {
    return this.control<OpenWindow[]>("windows");
  }

  async stop(): Promise<void> {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const ended = new Promise((ok) => this.child.once("exit", ok));
      this.child.kill("SIGTERM");
      await ended;
    }
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
