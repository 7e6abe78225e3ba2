// The page's end of the command channel. Inside the app the shell hands us a
// WebKit script message handler and the per-run key; under the dev host the
// same calls travel over HTTP and events arrive as server-sent events.
import { afterNextFrame } from "./frames";

/** What a handler returns matters only when the program asks (see `EventHub.ask`). */
export type Handler = (payload: unknown) => unknown;
export type Stop = () => void;

export interface Bridge {
  /** Calls a command; resolves with its result or rejects with its error text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Delivers every event of that name to the handler until stopped. */
  listen(event: string, handler: Handler): Promise<Stop>;
}

export interface Bootstrap {
  key: string;
  label: string;
}

interface ScriptMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

interface QuovaWindow {
  webkit?: { messageHandlers?: { quova?: ScriptMessageHandler } };
  __QUOVA__?: Bootstrap;
  __quovaEvent?: (name: string, payloadText: string) => void;
  __quovaAsk?: (name: string, keys?: number) => Promise<null>;
  /** Key presses this document has seen, counted by the program's own first script. */
  __quovaKeysSeen?: number;
}

/**
 * How long a page asked before the end waits for the next of the keys the
 * program handed it that it has not seen yet. A page just woken on a busy
 * machine takes them a few hundred milliseconds apart; the program bounds the
 * whole wait itself.
 */
export const KEYS_PATIENCE_MS = 2000;
const KEYS_LOOK_MS = 10;

/**
 * Resolves once `seen()` has reached `wanted`, looked at on later turns of the
 * event loop (a key's own handlers have all run by then), or once no key has
 * come for `patienceMs`. True when the keys came.
 */
export function keysArrived(seen: () => number, wanted: number, patienceMs = KEYS_PATIENCE_MS): Promise<boolean> {
  let last = seen();
  let until = Date.now() + patienceMs;
  return new Promise((resolve) => {
    const look = () => {
      const now = seen();
      if (now >= wanted) return resolve(true);
      if (now > last) [last, until] = [now, Date.now() + patienceMs];
      if (Date.now() >= until) return resolve(false);
      setTimeout(look, KEYS_LOOK_MS);
    };
    look();
  });
}

/** Reads the shell's answer text: {"ok":RESULT} or {"error":"TEXT"}. */
export function readAnswer(text: unknown): unknown {
  let answer: unknown;
  try {
    answer = typeof text === "string" ? JSON.parse(text) : text;
  } catch {
    throw `unreadable answer from the program: ${String(text).slice(0, 80)}`;
  }
  if (answer !== null && typeof answer === "object") {
    if ("error" in answer) throw String((answer as { error: unknown }).error);
    if ("ok" in answer) return (answer as { ok: unknown }).ok;
  }
  throw `unreadable answer from the program: ${String(text).slice(0, 80)}`;
}

/** The text of a failure that did not come from a command body. */
function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Parses an event's payload text; an empty text stands for no payload. */
export function readPayload(text: unknown): unknown {
  if (typeof text !== "string") return text ?? null;
  if (text.trim() === "") return null;
  return JSON.parse(text);
}

/** The window label the dev host expects for a page address. */
export function labelFromAddress(address: string): string {
  const url = new URL(address, "http://127.0.0.1/");
  const page = url.pathname.split("/").pop() ?? "";
  const id = url.searchParams.get("id") ?? "";
  if (page === "note.html") return `note-${id}`;
  if (page === "board.html") return `board-${id}`;
  if (page === "dashboard.html") return "dashboard";
  return page.replace(/\.html$/, "");
}

/** Handlers by event name; a handler that throws does not stop the others. */
export class EventHub {
  private handlers = new Map<string, Set<Handler>>();

  add(event: string, handler: Handler): () => boolean {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    // A wrapper, so the same function subscribed twice is two subscriptions.
    const entry: Handler = (payload) => handler(payload);
    set.add(entry);
    return () => {
      set!.delete(entry);
      if (set!.size === 0) this.handlers.delete(event);
      return this.handlers.size === 0;
    };
  }

  deliver(event: string, payload: unknown): void {
    const set = this.handlers.get(event);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`handler of ${event} failed`, error);
      }
    }
  }

  /**
   * Delivers an event the program waits on: resolves once every handler has
   * finished, including what each returned to wait for, failed or not.
   */
  async ask(event: string, payload: unknown = null): Promise<null> {
    const set = this.handlers.get(event);
    if (!set) return null;
    // Each handler runs at once, in order; one that throws counts as failed.
    const waits = [...set].map(async (handler) => handler(payload));
    for (const result of await Promise.allSettled(waits)) {
      if (result.status === "rejected") console.error(`handler of ${event} failed`, result.reason);
    }
    return null;
  }

  get empty(): boolean {
    return this.handlers.size === 0;
  }
}

function onceStop(remove: () => void): Stop {
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    remove();
  };
}

/** The app's transport: WebKit script messages out, __quovaEvent in. */
export function webkitBridge(win: QuovaWindow, port: ScriptMessageHandler): Bridge {
  const hub = new EventHub();
  win.__quovaEvent = (name, payloadText) => {
    let payload: unknown;
    try {
      payload = readPayload(payloadText);
    } catch {
      console.error(`event ${name} carried unreadable data`);
      return;
    }
    hub.deliver(name, payload);
  };
  // The program asks before it ends and waits for the answer: each page hands
  // over what it still holds (its pending saves). The question can overtake
  // keys the program has already handed on (the engine sends the page one key
  // at a time): it says how many it handed, and what the keys still on their
  // way write is handed over once they have come.
  win.__quovaAsk = async (name, keys) => {
    const seen = () => win.__quovaKeysSeen ?? 0;
    if (typeof keys !== "number" || seen() >= keys) return hub.ask(name);
    await hub.ask(name);
    await keysArrived(seen, keys);
    return hub.ask(name);
  };
  return {
    async invoke(cmd, args) {
      const key = win.__QUOVA__?.key;
      let answer: unknown;
      try {
        answer = await port.postMessage(JSON.stringify({ key, cmd, args }));
      } catch (error) {
        throw failureText(error);
      }
      return readAnswer(answer);
    },
    async listen(event, handler) {
      return onceStop(hub.add(event, handler));
    },
  };
}

interface HttpDeps {
  fetch: typeof fetch;
  EventSource: typeof EventSource;
  address: string;
  bootstrap?: Bootstrap;
}

/** The dev host's transport: POST for calls, one event stream per page. */
export function httpBridge(deps: HttpDeps): Bridge {
  const hub = new EventHub();
  const label = deps.bootstrap?.label ?? labelFromAddress(deps.address);
  let boot: Promise<Bootstrap> | null = deps.bootstrap ? Promise.resolve(deps.bootstrap) : null;
  let stream: EventSource | null = null;
  let streamOpen: Promise<void> | null = null;

  const url = (path: string) => new URL(path, deps.address).toString();

  function bootstrap(): Promise<Bootstrap> {
    if (!boot) {
      boot = deps
        .fetch(url(`/__quova/bootstrap?label=${encodeURIComponent(label)}`))
        .then(async (response) => {
          if (!response.ok) throw `the program refused the page (${response.status})`;
          return (await response.json()) as Bootstrap;
        })
        .catch((error) => {
          boot = null; // the next call tries again
          throw failureText(error);
        });
    }
    return boot;
  }

  function openStream(): Promise<void> {
    if (!stream) {
      const source = new deps.EventSource(url(`/__quova/events?label=${encodeURIComponent(label)}`));
      stream = source;
      source.onmessage = (message) => {
        let envelope: { event?: unknown; payload?: unknown };
        try {
          envelope = JSON.parse(String(message.data));
        } catch {
          console.error("unreadable event from the program");
          return;
        }
        if (typeof envelope?.event === "string") hub.deliver(envelope.event, envelope.payload ?? null);
      };
      streamOpen = new Promise<void>((resolve) => {
        source.addEventListener("open", () => resolve(), { once: true });
        // A stream that cannot open still resolves: the browser keeps retrying.
        source.addEventListener("error", () => resolve(), { once: true });
      });
    }
    return streamOpen!;
  }

  function closeStream(): void {
    stream?.close();
    stream = null;
    streamOpen = null;
  }

  async function send(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
    const { key } = await bootstrap();
    let text: string;
    try {
      const response = await deps.fetch(url("/__quova/invoke"), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ key, label, cmd, args }),
      });
      text = await response.text();
    } catch (error) {
      throw failureText(error);
    }
    return readAnswer(text);
  }

  // Separate requests may overtake one another on their way, where the app's
  // messages never do: calls about one record go one after another, so the
  // program runs them in the order they were made.
  const lanes = new Map<string, Promise<void>>();

  return {
    invoke(cmd, args) {
      const id = typeof args?.id === "string" ? args.id : null;
      if (id === null) return send(cmd, args);
      const before = lanes.get(id);
      // Nothing about the record on its way: out at once, in the page's order.
      const result = before ? before.then(() => send(cmd, args)) : send(cmd, args);
      const done = result.then(
        () => undefined,
        () => undefined,
      );
      lanes.set(id, done);
      void done.then(() => {
        if (lanes.get(id) === done) lanes.delete(id);
      });
      return result;
    },
    async listen(event, handler) {
      const remove = hub.add(event, handler);
      await openStream();
      return onceStop(() => {
        if (remove()) closeStream();
      });
    },
  };
}

/** Picks the transport the page is running under. */
export function defaultBridge(win: Window & QuovaWindow = window as Window & QuovaWindow): Bridge {
  const port = win.webkit?.messageHandlers?.quova;
  if (port) return webkitBridge(win, port);
  return httpBridge({
    fetch: win.fetch.bind(win),
    EventSource: (win as unknown as { EventSource: typeof EventSource }).EventSource,
    address: win.location.href,
    bootstrap: win.__QUOVA__,
  });
}

let current: Bridge | null = null;

/** The page's bridge, made on first use. */
export function bridge(): Bridge {
  if (!current) current = defaultBridge();
  return current;
}

/** Replaces the page's bridge (tests and special hosts). */
export function setBridge(next: Bridge | null): void {
  current = next;
}

/** The shell's own functions, outside the program's command set. */
export interface MenuItem {
  id?: string;
  text?: string;
  enabled?: boolean;
  accelerator?: string;
  checked?: boolean;
  icon?: { width: number; height: number; rgba: string };
  items?: MenuItem[];
  separator?: true;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export const shell = {
  startMove: () => bridge().invoke("shell:start_move", {}) as Promise<null>,
  focus: () => bridge().invoke("shell:focus", {}) as Promise<null>,
  popupMenu: (items: MenuItem[]) => bridge().invoke("shell:popup_menu", { items }) as Promise<string | null>,
  /** The native dialog for one existing file, or one folder; null when cancelled. */
  openDialog: (options: { title?: string; directory?: boolean; filters?: DialogFilter[] }) =>
    bridge().invoke("shell:open_dialog", options) as Promise<string | null>,
  /** The native save dialog offering `defaultPath`; null when cancelled. */
  saveDialog: (options: { title?: string; defaultPath?: string; filters?: DialogFilter[] }) =>
    bridge().invoke("shell:save_dialog", options) as Promise<string | null>,
};

/**
 * Tells the program, once, that the page has drawn its first frame: the
 * program loads its windows' pages one after another, and the next one starts
 * then; a sleeping note shows its picture until then and holds the clicks and
 * keys made into it meanwhile. Only the program's own windows have anyone to
 * tell; elsewhere (the dev host, tests) this does nothing. Resolves once told
 * (at once where there is no one to tell).
 */
export function announceFirstPaint(win: Window & QuovaWindow = window as Window & QuovaWindow): Promise<void> {
  const port = win.webkit?.messageHandlers?.quova;
  if (!port || typeof win.requestAnimationFrame !== "function") return Promise.resolve();
  let told = () => {};
  const done = new Promise<void>((resolve) => (told = resolve));
  const tell = () =>
    afterNextFrame(() => {
      bridge()
        .invoke("shell:painted", {})
        .catch(() => {});
      told();
    }, win);
  // The frame asked for now is the first with the page's content. The frame
  // after it begins only once that one has reached the window (the engine
  // waits for the window to have shown a frame before it starts the next):
  // told sooner, the window gave its picture up for a view that still showed
  // nothing, and the note blinked out for a moment. A frame drawn while
  // the page's fonts still load lays the writing out in a stand-in font: a
  // click handed on then would land where the stand-in had the words, and the
  // picture would give way to a page without its writing. So the frame that
  // counts is the first one drawn with the fonts.
  win.requestAnimationFrame(() => {
    const fonts = win.document?.fonts;
    // Laid out now, so that the fonts the page uses have begun to load.
    win.document?.documentElement?.getBoundingClientRect();
    if (!fonts || fonts.status === "loaded") {
      tell();
      return;
    }
    fonts.ready.then(
      () => win.requestAnimationFrame(tell),
      () => win.requestAnimationFrame(tell),
    );
  });
  return done;
}
