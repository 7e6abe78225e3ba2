// A stand-in for the program behind the bridge: records every call, answers
// from per-command handlers (which may return promises the test settles), and
// delivers events to the page's subscribers.
import { setBridge, type Bridge, type Handler } from "../../assets/bridge";
import type { Note, Settings } from "../../assets/records";

export interface Call {
  cmd: string;
  args: Record<string, unknown> | undefined;
}

type Answer = (args: Record<string, unknown> | undefined) => unknown;

export class FakeProgram {
  readonly calls: Call[] = [];
  private answers = new Map<string, Answer>();
  private listeners = new Map<string, Set<Handler>>();

  constructor() {
    const bridge: Bridge = {
      invoke: (cmd, args) => {
        this.calls.push({ cmd, args });
        const answer = this.answers.get(cmd);
        if (!answer) return Promise.reject(`Command ${cmd} not found`);
        try {
          return Promise.resolve(answer(args));
        } catch (error) {
          return Promise.reject(error);
        }
      },
      listen: (event, handler) => {
        if (!this.listeners.has(event)) this.listeners.set(event, new Set());
        this.listeners.get(event)!.add(handler);
        return Promise.resolve(() => this.listeners.get(event)?.delete(handler));
      },
    };
    setBridge(bridge);
  }

  on(cmd: string, answer: Answer): this {
    this.answers.set(cmd, answer);
    return this;
  }

  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  /** Delivers an event the program waits on; resolves once every handler's answer has settled. */
  async ask(event: string, payload: unknown = null): Promise<void> {
    await Promise.allSettled([...(this.listeners.get(event) ?? [])].map(async (handler) => handler(payload)));
  }

  listening(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  /** The calls of one command, in order. */
  of(cmd: string): Call[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  names(): string[] {
    return this.calls.map((call) => call.cmd);
  }

  stop(): void {
    setBridge(null);
  }
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

/** Lets every queued promise callback run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

export const DAY = 86_400_000;

export function makeNote(fields: Partial<Note> = {}): Note {
  return {
    id: "6f1c2a9e-0b1d-4c3e-9f2a-7d8e9a0b1c2d",
    boardId: null,
    desktop: { display: "x11", uuid: "d-1", index: 1, kind: "desktop", label: "Desktop 1" },
    placement: "desktop",
    hidden: false,
    content: "",
    plain: "",
    doodle: "",
    color: "canary",
    pen: "handwriting",
    ink: "graphite",
    textSize: "M",
    shape: "square",
    paper: "plain",
    scale: 1,
    collapsed: false,
    x: 100,
    y: 100,
    monitor: null,
    layer: null,
    createdAt: 1_700_000_000_000,
    updatedAt: 1_700_000_000_000,
    touchedAt: 1_700_000_000_000,
    deletedAt: null,
    ...fields,
  };
}

export function makeSettings(fields: Partial<Settings> = {}): Settings {
  return {
    defaultColor: "canary",
    defaultPen: "handwriting",
    defaultInk: "",
    defaultTextSize: "M",
    defaultShape: "square",
    defaultPaper: "plain",
    defaultLayer: "wallpaper",
    launchAtLogin: false,
    shortcutNew: "Control+Alt+N",
    shortcutPeek: "Control+Alt+S",
    shortcutDashboard: "Control+Alt+D",
    effects: true,
    tilt: true,
    sounds: false,
    aging: true,
    inkSoak: false,
    autoBackupFolder: "",
    autoBackupKeep: 10,
    ...fields,
  };
}
