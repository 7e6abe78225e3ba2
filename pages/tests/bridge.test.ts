import { describe, expect, it, vi } from "vitest";
import {
  announceFirstPaint,
  httpBridge,
  keysArrived,
  labelFromAddress,
  readAnswer,
  setBridge,
  shell,
  webkitBridge,
} from "../assets/bridge";
import { settle } from "./support/fakeProgram";

describe("readAnswer", () => {
  it.each([
    ['{"ok":null}', null],
    ['{"ok":42}', 42],
    ['{"ok":{"id":"n1","tags":[1,2]}}', { id: "n1", tags: [1, 2] }],
    ['{"ok":"text"}', "text"],
  ])("%s resolves to its result", (text, result) => {
    expect(readAnswer(text)).toEqual(result);
  });

  it.each([
    ['{"error":"note n1 not found"}', "note n1 not found"],
    ['{"error":"Command nope not found"}', "Command nope not found"],
    ['{"error":""}', ""],
  ])("%s rejects with exactly its text", (text, error) => {
    expect(() => readAnswer(text)).toThrow();
    try {
      readAnswer(text);
    } catch (thrown) {
      expect(thrown).toBe(error);
    }
  });

  it.each(["not json", "[]", "7", "{}", "null"])("refuses the malformed answer %j with a readable text", (text) => {
    try {
      readAnswer(text);
      expect.unreachable();
    } catch (thrown) {
      expect(typeof thrown).toBe("string");
      expect(thrown).toMatch(/^unreadable answer from the program/);
    }
  });
});

describe("labelFromAddress", () => {
  it.each([
    ["quova://app/note.html?id=abc&m=22&enter=slap", "note-abc"],
    ["http://127.0.0.1:5000/note.html?id=n-1", "note-n-1"],
    ["http://127.0.0.1:5000/note.html", "note-"],
    ["http://127.0.0.1:5000/board.html?id=b7", "board-b7"],
    ["http://127.0.0.1:5000/dashboard.html#help", "dashboard"],
    ["http://127.0.0.1:5000/dashboard.html?id=zzz", "dashboard"],
  ])("%s is %s", (address, label) => {
    expect(labelFromAddress(address)).toBe(label);
  });
});

describe("webkitBridge", () => {
  function setup(reply: (message: string) => Promise<unknown>) {
    const posted: string[] = [];
    const win: Record<string, unknown> = { __QUOVA__: { key: "K".repeat(20), label: "note-n1" } };
    const port = {
      postMessage: (message: string) => {
        posted.push(message);
        return reply(message);
      },
    };
    const b = webkitBridge(win, port);
    const fire = (name: string, payloadText: string) =>
      (win.__quovaEvent as (n: string, p: string) => void)(name, payloadText);
    return { b, posted, fire };
  }

  it("posts the key, command and arguments as one JSON text", async () => {
    const { b, posted } = setup(async () => '{"ok":{"id":"n1"}}');
    await expect(b.invoke("get_note", { id: "n1" })).resolves.toEqual({ id: "n1" });
    expect(JSON.parse(posted[0])).toStrictEqual({ key: "KKKKKKKKKKKKKKKKKKKK", cmd: "get_note", args: { id: "n1" } });
  });

  it("sends no argument object for a command without arguments", async () => {
    const { b, posted } = setup(async () => '{"ok":null}');
    await b.invoke("list_notes");
    expect(JSON.parse(posted[0])).toStrictEqual({ key: "KKKKKKKKKKKKKKKKKKKK", cmd: "list_notes" });
  });

  it("rejects with the error text of the answer", async () => {
    const { b } = setup(async () => '{"error":"invalid invoke key"}');
    await expect(b.invoke("get_settings")).rejects.toBe("invalid invoke key");
  });

  it("rejects with a text when the message itself fails", async () => {
    const { b } = setup(async () => {
      throw new Error("handler went away");
    });
    await expect(b.invoke("get_settings")).rejects.toBe("handler went away");
  });

  it("delivers event payloads in order to every handler of the name", async () => {
    const { b, fire } = setup(async () => '{"ok":null}');
    const first: unknown[] = [];
    const second: unknown[] = [];
    const stopFirst = await b.listen("note-changed", (p) => first.push(p));
    await b.listen("note-changed", (p) => second.push(p));
    await b.listen("data-changed", (p) => first.push(["data", p]));
    fire("note-changed", '{"id":"a"}');
    fire("data-changed", "null");
    fire("note-changed", '{"id":"b"}');
    stopFirst();
    stopFirst();
    fire("note-changed", '{"id":"c"}');
    expect(first).toEqual([{ id: "a" }, ["data", null], { id: "b" }]);
    expect(second).toEqual([{ id: "a" }, { id: "b" }, { id: "c" }]);
  });

  it("answers the program's question once every handler has done what it returned to wait for", async () => {
    const win: Record<string, unknown> = {};
    const b = webkitBridge(win, { postMessage: async () => '{"ok":null}' });
    const ask = win.__quovaAsk as (name: string) => Promise<unknown>;
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    let release: () => void = () => {};
    const done: string[] = [];
    await b.listen("flush-saves", () => new Promise<void>((resolve) => (release = resolve)).then(() => done.push("saved")));
    await b.listen("flush-saves", () => {
      throw new Error("this one fails");
    });
    await b.listen("flush-saves", () => done.push("nothing to wait for"));
    let answered: unknown;
    const asked = ask("flush-saves").then((answer) => (answered = answer));
    // A timer's turn: every promise that could settle by now has.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(answered).toBeUndefined();
    expect(done).toEqual(["nothing to wait for"]);
    release();
    await asked;
    expect(answered).toBeNull();
    expect(done).toEqual(["nothing to wait for", "saved"]);
    expect(quiet).toHaveBeenCalledWith("handler of flush-saves failed", new Error("this one fails"));
    await expect(ask("nobody-listens")).resolves.toBeNull();
    quiet.mockRestore();
  });

  it("asked to save before keys it was handed have come, saves again once they have", async () => {
    const win: Record<string, unknown> = { __quovaKeysSeen: 5 };
    const b = webkitBridge(win, { postMessage: async () => '{"ok":null}' });
    const ask = win.__quovaAsk as (name: string, keys?: number) => Promise<unknown>;
    const flushedAt: unknown[] = [];
    await b.listen("flush-saves", () => flushedAt.push(win.__quovaKeysSeen));

    await ask("flush-saves", 5); // nothing on its way
    await ask("flush-saves"); // a program that does not say
    expect(flushedAt).toEqual([5, 5]);

    let answered = false;
    const asked = ask("flush-saves", 8).then(() => (answered = true));
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(answered).toBe(false);
    expect(flushedAt).toEqual([5, 5, 5]); // what it held, at once
    win.__quovaKeysSeen = 7;
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(answered).toBe(false);
    win.__quovaKeysSeen = 8;
    await asked;
    expect(flushedAt).toEqual([5, 5, 5, 8]);
  });

  it("waits for keys that stop coming only so long after the last one came", async () => {
    vi.useFakeTimers();
    try {
      let seen = 1;
      let done: boolean | undefined;
      void keysArrived(() => seen, 3, 400).then((came) => (done = came));
      await vi.advanceTimersByTimeAsync(390);
      expect(done).toBeUndefined();
      await vi.advanceTimersByTimeAsync(20);
      expect(done).toBe(false);

      // Keys coming slowly, each within the patience, however long they take in all.
      done = undefined;
      void keysArrived(() => seen, 5, 400).then((came) => (done = came));
      for (let i = 0; i < 4; i++) {
        await vi.advanceTimersByTimeAsync(300);
        seen += 1;
      }
      await vi.advanceTimersByTimeAsync(20);
      expect(done).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });

  it("keeps delivering when a handler throws or a payload is unreadable", async () => {
    const { b, fire } = setup(async () => '{"ok":null}');
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    const got: unknown[] = [];
    await b.listen("drag-end", () => {
      throw new Error("boom");
    });
    await b.listen("drag-end", (p) => got.push(p));
    fire("drag-end", "{broken");
    fire("drag-end", '{"label":"note-n1"}');
    expect(got).toEqual([{ label: "note-n1" }]);
    quiet.mockRestore();
  });
});

class FakeEventSource {
  static made: FakeEventSource[] = [];
  onmessage: ((m: { data: string }) => void) | null = null;
  closed = false;
  private listeners: Record<string, (() => void)[]> = {};
  constructor(public url: string) {
    FakeEventSource.made.push(this);
  }
  addEventListener(type: string, fn: () => void) {
    (this.listeners[type] ??= []).push(fn);
  }
  open() {
    this.listeners.open?.forEach((fn) => fn());
  }
  send(data: unknown) {
    this.onmessage?.({ data: JSON.stringify(data) });
  }
  close() {
    this.closed = true;
  }
}

describe("httpBridge", () => {
  function setup(answers: Record<string, string>, bootFails = 0) {
    const requests: { url: string; body?: unknown }[] = [];
    let failures = bootFails;
    const fetch = vi.fn(async (url: string, init?: { body?: string }) => {
      requests.push({ url, body: init?.body === undefined ? undefined : JSON.parse(init.body) });
      if (url.includes("/__quova/bootstrap")) {
        if (failures-- > 0) throw new TypeError("Failed to fetch");
        const label = new URL(url).searchParams.get("label");
        return { ok: true, status: 200, json: async () => ({ key: "devkey", label }) };
      }
      const cmd = JSON.parse(init!.body!).cmd as string;
      return { ok: true, status: 200, text: async () => answers[cmd] ?? '{"error":"Command ' + cmd + ' not found"}' };
    });
    FakeEventSource.made = [];
    const b = httpBridge({
      fetch: fetch as never,
      EventSource: FakeEventSource as never,
      address: "http://127.0.0.1:4321/note.html?id=n1&m=22",
    });
    return { b, requests };
  }

  it("fetches the bootstrap once, then posts key, label, command and arguments", async () => {
    const { b, requests } = setup({ get_note: '{"ok":{"id":"n1"}}', list_notes: '{"ok":[]}' });
    await expect(b.invoke("get_note", { id: "n1" })).resolves.toEqual({ id: "n1" });
    await b.invoke("list_notes");
    expect(requests.map((r) => r.url)).toEqual([
      "http://127.0.0.1:4321/__quova/bootstrap?label=note-n1",
      "http://127.0.0.1:4321/__quova/invoke",
      "http://127.0.0.1:4321/__quova/invoke",
    ]);
    expect(requests[1].body).toStrictEqual({ key: "devkey", label: "note-n1", cmd: "get_note", args: { id: "n1" } });
    expect(requests[2].body).toStrictEqual({ key: "devkey", label: "note-n1", cmd: "list_notes" });
  });

  it("sends calls about one record one after another, others side by side", async () => {
    const replies = new Map<string, (text: string) => void>();
    const fetch = vi.fn(async (url: string, init?: { body?: string }) => {
      if (url.includes("/__quova/bootstrap")) return { ok: true, status: 200, json: async () => ({ key: "k", label: "note-n1" }) };
      const body = JSON.parse(init!.body!);
      const text = await new Promise<string>((resolve) => replies.set(`${body.cmd} ${body.args?.patch?.plain ?? body.args?.id ?? ""}`, resolve));
      return { ok: true, status: 200, text: async () => text };
    });
    const b = httpBridge({ fetch: fetch as never, EventSource: FakeEventSource as never, address: "http://127.0.0.1:1/note.html?id=n1" });
    const older = b.invoke("update_note", { id: "n1", patch: { plain: "old" } });
    const newer = b.invoke("update_note", { id: "n1", patch: { plain: "new" } });
    const other = b.invoke("touch_note", { id: "n2" });
    const free = b.invoke("list_notes");
    await settle(20);
    expect([...replies.keys()].sort()).toEqual(["list_notes ", "touch_note n2", "update_note old"]);
    replies.get("update_note old")!('{"error":"database is locked"}');
    await expect(older).rejects.toBe("database is locked");
    await settle(20);
    expect(replies.has("update_note new")).toBe(true);
    replies.get("update_note new")!('{"ok":"stored"}');
    await expect(newer).resolves.toBe("stored");
    replies.get("touch_note n2")!('{"ok":null}');
    replies.get("list_notes ")!('{"ok":[]}');
    await Promise.all([other, free]);
  });

  it("rejects with the host's error text", async () => {
    const { b } = setup({});
    await expect(b.invoke("nope")).rejects.toBe("Command nope not found");
  });

  it("tries the bootstrap again after it failed", async () => {
    const { b } = setup({ peek: '{"ok":null}' }, 1);
    await expect(b.invoke("peek")).rejects.toBe("Failed to fetch");
    await expect(b.invoke("peek")).resolves.toBeNull();
  });

  it("opens one event stream for the page's label and closes it with the last subscription", async () => {
    const { b } = setup({});
    const got: unknown[] = [];
    const first = b.listen("note-changed", (p) => got.push(p));
    const second = b.listen("drag-end", (p) => got.push(p));
    expect(FakeEventSource.made).toHaveLength(1);
    const source = FakeEventSource.made[0];
    expect(source.url).toBe("http://127.0.0.1:4321/__quova/events?label=note-n1");
    source.open();
    const [stopFirst, stopSecond] = await Promise.all([first, second]);
    source.send({ event: "note-changed", payload: { id: "n1" } });
    source.send({ event: "drag-end", payload: { label: "note-n1" } });
    source.send({ event: "data-changed", payload: null });
    stopFirst();
    source.send({ event: "note-changed", payload: { id: "late" } });
    expect(source.closed).toBe(false);
    stopSecond();
    expect(source.closed).toBe(true);
    expect(got).toEqual([{ id: "n1" }, { label: "note-n1" }]);
  });
});

describe("shell functions", () => {
  it.each([
    ["startMove", () => shell.startMove(), "shell:start_move", {}],
    ["focus", () => shell.focus(), "shell:focus", {}],
    [
      "popupMenu",
      () => shell.popupMenu([{ id: "a", text: "Open" }, { separator: true }, { text: "More", items: [{ id: "b", text: "B", checked: true }] }]),
      "shell:popup_menu",
      { items: [{ id: "a", text: "Open" }, { separator: true }, { text: "More", items: [{ id: "b", text: "B", checked: true }] }] },
    ],
  ])("%s goes through the same channel under its reserved name", async (_name, run, cmd, args) => {
    const sent: unknown[] = [];
    setBridge({
      invoke: async (c, a) => {
        sent.push({ cmd: c, args: a });
        return c === "shell:popup_menu" ? "b" : null;
      },
      listen: async () => () => {},
    });
    const result = await run();
    setBridge(null);
    expect(sent).toEqual([{ cmd, args }]);
    expect(result).toBe(cmd === "shell:popup_menu" ? "b" : null);
  });
});

describe("announceFirstPaint", () => {
  // A window with its frame and timer queues in hand, so the test runs them itself.
  // Its fonts load until `fontsLoaded` runs.
  function fakeWindow(withPort: boolean, fontsLoading = false) {
    const frames: (() => void)[] = [];
    const timers: (() => void)[] = [];
    let fontsLoaded = () => {};
    const fonts = {
      status: fontsLoading ? "loading" : "loaded",
      ready: new Promise<void>((resolve) => {
        fontsLoaded = () => {
          fonts.status = "loaded";
          resolve();
        };
      }),
    };
    if (!fontsLoading) fontsLoaded();
    const win = {
      webkit: withPort ? { messageHandlers: { quova: { postMessage: async () => '{"ok":null}' } } } : undefined,
      document: { fonts, documentElement: { getBoundingClientRect: () => ({}) } },
      requestAnimationFrame: (run: () => void) => frames.push(run),
      setTimeout: (run: () => void) => timers.push(run),
    };
    return { win: win as unknown as Window, frames, timers, fontsLoaded: () => fontsLoaded() };
  }

  const runAll = (queue: (() => void)[]) => queue.splice(0).forEach((run) => run());

  /** A bridge that writes down the commands it is sent. */
  function recordCommands(): string[] {
    const sent: string[] = [];
    setBridge({
      invoke: async (cmd) => {
        sent.push(cmd);
        return null;
      },
      listen: async () => () => {},
    });
    return sent;
  }

  it("tells the program once the next frame is on its way, the frame after it begun, not before", async () => {
    const sent = recordCommands();
    const { win, frames, timers } = fakeWindow(true);
    announceFirstPaint(win);
    expect(sent).toEqual([]);
    frames.splice(0).forEach((run) => run());
    runAll(timers);
    expect(sent).toEqual([]);
    frames.splice(0).forEach((run) => run());
    expect(sent).toEqual([]);
    timers.splice(0).forEach((run) => run());
    await Promise.resolve();
    setBridge(null);
    expect(sent).toEqual(["shell:painted"]);
  });

  it("waits for the page's fonts: the frame that counts is the first drawn with them", async () => {
    const sent = recordCommands();
    const { win, frames, timers, fontsLoaded } = fakeWindow(true, true);
    announceFirstPaint(win);
    runAll(frames);
    runAll(timers);
    await Promise.resolve();
    expect(sent).toEqual([]);
    fontsLoaded();
    await Promise.resolve();
    await Promise.resolve();
    expect(timers).toEqual([]);
    expect(frames.length).toBe(1);
    runAll(frames);
    runAll(frames);
    runAll(timers);
    await Promise.resolve();
    setBridge(null);
    expect(sent).toEqual(["shell:painted"]);
  });

  it("resolves once it has told, and at once outside the program's own windows", async () => {
    recordCommands();
    const { win, frames, timers } = fakeWindow(true);
    let told = false;
    void announceFirstPaint(win).then(() => (told = true));
    runAll(frames);
    runAll(frames);
    await Promise.resolve();
    expect(told).toBe(false);
    runAll(timers);
    await Promise.resolve();
    expect(told).toBe(true);
    await expect(announceFirstPaint(fakeWindow(false).win)).resolves.toBeUndefined();
    setBridge(null);
  });

  it("does nothing outside the program's own windows", () => {
    const sent = recordCommands();
    const { win, frames, timers } = fakeWindow(false);
    announceFirstPaint(win);
    setBridge(null);
    expect(frames.length + timers.length).toBe(0);
    expect(sent).toEqual([]);
  });
});
