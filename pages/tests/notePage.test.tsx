import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { NotePage, readNoteAddress } from "../assets/pages/NotePage";
import { setCanvasFactory } from "../assets/notepaper/swatches";
import { configureSounds } from "../assets/sounds";
import type { Note, Settings } from "../assets/records";
import { deferred, FakeProgram, makeNote, makeSettings, settle, type Deferred } from "./support/fakeProgram";

const ID = "6f1c2a9e-0b1d-4c3e-9f2a-7d8e9a0b1c2d";

/** A note of this page, handled just now (so pressing it touches nothing). */
const fresh = (fields: Partial<Note> = {}) => makeNote({ id: ID, touchedAt: Date.now(), ...fields });

let program: FakeProgram;
let dispose: (() => void) | null = null;
let audioContexts = 0;

function setWidth(width: number) {
  Object.defineProperty(window, "innerWidth", { value: width, configurable: true });
  window.dispatchEvent(new Event("resize"));
}

async function mount(address: string, note: Note | Promise<Note> = fresh(), settings: Partial<Settings> = {}) {
  program
    .on("get_note", () => note)
    .on("get_settings", () => makeSettings(settings));
  const host = document.createElement("div");
  document.body.append(host);
  dispose = render(() => <NotePage {...readNoteAddress(address)} />, host);
  await settle();
  return {
    host,
    sheet: () => host.querySelector(".sheet") as HTMLElement | null,
    stage: () => host.querySelector(".stage") as HTMLElement,
  };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  program = new FakeProgram();
  setCanvasFactory(() => null);
  audioContexts = 0;
  configureSounds({
    factory: () => {
      audioContexts++;
      throw new Error("no audio in tests");
    },
  });
  setWidth(284);
});
afterEach(() => {
  dispose?.();
  dispose = null;
  program.stop();
  document.body.innerHTML = "";
  document.body.removeAttribute("style");
  document.documentElement.removeAttribute("style");
  setCanvasFactory(null);
  configureSounds({});
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the note page's address", () => {
  it.each([
    ["?id=n1&m=22&enter=slap", { id: "n1", m: 22, enter: "slap", scroll: 0 }],
    ["?id=n1", { id: "n1", m: 0, enter: "", scroll: 0 }],
    ["", { id: "", m: 0, enter: "", scroll: 0 }],
    ["?id=n1&m=abc&enter=lift", { id: "n1", m: 0, enter: "lift", scroll: 0 }],
    ["?id=a%20b&m=-5", { id: "a b", m: 0, enter: "", scroll: 0 }],
    ["?m=7.5", { id: "", m: 7.5, enter: "", scroll: 0 }],
    ["?id=n1&m=22&scroll=140", { id: "n1", m: 22, enter: "", scroll: 140 }],
    ["?id=n1&scroll=-3", { id: "n1", m: 0, enter: "", scroll: 0 }],
    ["?id=n1&scroll=Infinity", { id: "n1", m: 0, enter: "", scroll: 0 }],
  ])("%j reads as %o", (search, expected) => {
    expect(readNoteAddress(search)).toEqual(expected);
  });
});

describe("the note page", () => {
  it("loads the note and the settings together and shows nothing before both are there", async () => {
    const note = deferred<Note>();
    const { sheet } = await mount(`?id=${ID}&m=22`, note.promise);
    expect(program.names()).toEqual(["get_note", "get_settings"]);
    expect(program.calls[0].args).toEqual({ id: ID });
    expect(sheet()).toBeNull();
    note.resolve(fresh());
    await settle();
    expect(sheet()).not.toBeNull();
    expect(program.listening("note-changed") + program.listening("drag-end") + program.listening("board-hover")).toBe(3);
  });

  it("stays empty when the note cannot be loaded", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const { host } = await mount(`?id=${ID}&m=22`, Promise.reject(`note ${ID} not found`) as Promise<Note>);
    expect(host.innerHTML).toBe("");
    expect(errors).toHaveBeenCalled();
    errors.mockRestore();
  });

  it.each<[string, string, Partial<Settings>, string, boolean]>([
    ["a see-through page around a margin", "&m=22", {}, "transparent", false],
    ["the paper colour without a margin", "&m=0", { effects: false }, "rgb(255, 158, 207)", true],
    // A screen that composites nothing gets windows without a margin while effects stay on.
    ["a flat sheet on the paper colour in a window made without a margin", "&m=0", { effects: true }, "rgb(255, 158, 207)", true],
    ["a flat sheet in a margin once effects are turned off", "&m=22", { effects: false }, "transparent", true],
  ])("shows %s", async (_name, query, settings, background, flat) => {
    const { sheet } = await mount(`?id=${ID}${query}`, fresh({ color: "pink" }), settings);
    expect(document.body.style.background).toBe(background);
    expect(sheet()!.classList.contains("flat")).toBe(flat);
    if (flat) expect(sheet()!.style.getPropertyValue("--tilt")).toBe("0deg");
  });

  it("keeps a window without a margin flat when effects are turned on later", async () => {
    const { sheet } = await mount(`?id=${ID}&m=0`, fresh(), { effects: false });
    program.emit("settings-changed", makeSettings({ effects: true, tilt: true }));
    await settle();
    expect(sheet()!.classList.contains("flat")).toBe(true);
    expect(sheet()!.style.getPropertyValue("--tilt")).toBe("0deg");
  });

  it("draws the note to the window's width and follows its size", async () => {
    const { stage, host } = await mount(`?id=${ID}&m=22`, fresh({ shape: "wide" }));
    const holder = host.querySelector(".note-holder") as HTMLElement;
    expect([holder.style.left, holder.style.top]).toEqual(["22px", "22px"]);
    expect(stage().style.transform).toBe(`scale(${(284 - 44) / 336})`);
    setWidth(44 + 336 * 1.5);
    expect(stage().style.transform).toBe("scale(1.5)");
  });

  it("replaces its note with every change of it, and no other note's", async () => {
    const { host } = await mount(`?id=${ID}&m=22`);
    program.emit("note-changed", makeNote({ id: "other", color: "sky" }));
    expect((host.querySelector(".paper") as HTMLElement).style.getPropertyValue("--paper")).toBe("#FDF38A");
    program.emit("note-changed", fresh({ color: "sky" }));
    expect((host.querySelector(".paper") as HTMLElement).style.getPropertyValue("--paper")).toBe("#9FD6F9");
  });

  it("lifts the note while it is dragged, and shows the drop hint over a board", async () => {
    program.on("begin_drag", () => null).on("shell:start_move", () => null);
    const { host, sheet } = await mount(`?id=${ID}&m=22`);
    host.querySelector(".glue")!.dispatchEvent(new MouseEvent("pointerdown", { button: 0, bubbles: true, cancelable: true }));
    expect(program.names().slice(2)).toEqual(["begin_drag", "shell:start_move"]);
    expect(sheet()!.classList.contains("lifted")).toBe(true);
    program.emit("board-hover", { boardId: "b1", noteId: "other" });
    expect(host.querySelector(".drop-hint")).toBeNull();
    program.emit("board-hover", { boardId: "b1", noteId: ID });
    expect(host.querySelector(".drop-hint")!.textContent).toBe("Let go to pin it");
    program.emit("drag-end", { label: "note-other" });
    expect(sheet()!.classList.contains("lifted")).toBe(true);
    program.emit("board-hover", { boardId: null, noteId: ID });
    program.emit("drag-end", { label: `note-${ID}` });
    expect(sheet()!.classList.contains("lifted")).toBe(false);
    expect(sheet()!.classList.contains("press")).toBe(true);
    expect(host.querySelector(".drop-hint")).toBeNull();
  });

  it("arrives lifted when torn off a board", async () => {
    const { sheet } = await mount(`?id=${ID}&m=22&enter=lift`);
    expect(sheet()!.classList.contains("lifted")).toBe(true);
  });

  it("sends one scale at a time, the newest waiting, and keeps its note but the scale and fold", async () => {
    const replies: Deferred<Note>[] = [];
    program.on("set_note_scale", () => {
      const reply = deferred<Note>();
      replies.push(reply);
      return reply.promise;
    });
    const { host } = await mount(`?id=${ID}&m=22`, fresh({ collapsed: false, color: "mint" }));
    const corner = host.querySelector(".corner")!;
    const pointer = (type: string, x: number) =>
      corner.dispatchEvent(new MouseEvent(type, { button: 0, screenX: x, screenY: x, bubbles: true, cancelable: true }));
    pointer("pointerdown", 100);
    pointer("pointermove", 160); // 1 + (60/240 + 60/240) / 2
    pointer("pointermove", 220);
    pointer("pointermove", 340);
    pointer("pointerup", 340);
    expect(program.of("set_note_scale").map((c) => c.args)).toEqual([{ id: ID, scale: 1.25 }]);
    replies[0].resolve(fresh({ scale: 1.25, color: "canary", plain: "stale" }));
    await settle();
    expect(program.of("set_note_scale").map((c) => c.args!.scale)).toEqual([1.25, 2]);
    replies[1].resolve(fresh({ scale: 2, collapsed: false, color: "canary" }));
    await settle();
    // The page's own note stays: only the scale came from the answers.
    expect((host.querySelector(".paper") as HTMLElement).style.getPropertyValue("--paper")).toBe("#B6F0B1");
    expect(program.of("set_note_scale")).toHaveLength(2);
  });

  it("follows the settings, sounds included", async () => {
    const { sheet } = await mount(`?id=${ID}&m=22&enter=slap`, fresh(), { sounds: false });
    expect(audioContexts).toBe(0);
    program.emit("settings-changed", makeSettings({ sounds: true, effects: false }));
    expect(sheet()!.classList.contains("flat")).toBe(true);
    program.emit("note-leaving", { noteId: ID, kind: "fly" });
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    program.emit("note-reveal", { noteId: ID });
    program.emit("note-leaving", { noteId: ID, kind: "crumple" });
    expect(audioContexts).toBeGreaterThan(0);
  });

  it("opens showing the top of its writing, the caret at the end; only a focus without a click reveals the end", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`);
    const content = JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const tall = vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(900);
    const { host } = await mount(`?id=${ID}&m=22`, fresh({ content, plain: lines.join("\n") }));
    await vi.advanceTimersByTimeAsync(50); // the editor takes the focus on the next frame
    const body = host.querySelector(".body") as HTMLElement;
    const caret = () => window.getSelection()?.focusNode?.textContent;
    expect(caret()).toBe("line 30");
    expect(body.scrollTop).toBe(0);

    window.dispatchEvent(new Event("blur"));
    window.dispatchEvent(new Event("focus"));
    vi.advanceTimersByTime(150);
    expect(body.scrollTop).toBe(900);
    tall.mockRestore();
  });

  it("takes a focus that comes before it has drawn as the focus it opened with: caret at the end, nothing scrolled", async () => {
    // In the program's window the page tells it has drawn on a frame this test runs.
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((run) => frames.push(run));
    const app = window as unknown as { webkit?: unknown };
    app.webkit = { messageHandlers: { quova: { postMessage: async () => '{"ok":null}' } } };
    program.on("shell:painted", () => null);
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`);
    const content = JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });
    const tall = vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(900);
    const focused = vi.spyOn(document, "hasFocus").mockReturnValue(false); // opened unfocused
    try {
      const { host } = await mount(`?id=${ID}&m=22`, fresh({ content, plain: lines.join("\n") }));
      const body = host.querySelector(".body") as HTMLElement;
      const caret = () => window.getSelection()?.focusNode?.textContent;
      const drawing = frames.splice(0); // the frame the page waits for before it tells
      expect(drawing).toHaveLength(1);
      // A waking note's page hears of the window's focus while it is still to
      // draw; the press held for it comes only after it has.
      focused.mockReturnValue(true);
      window.dispatchEvent(new Event("focus"));
      vi.advanceTimersByTime(1000);
      frames.splice(0).forEach((run) => run(0)); // the editor takes the focus on the next frame
      expect(caret()).toBe("line 30");
      expect(body.scrollTop).toBe(0);

      drawing.forEach((run) => run(0));
      frames.splice(0).forEach((run) => run(0)); // the frame after it, once it is on the screen
      vi.advanceTimersByTime(0);
      await settle();
      expect(program.of("shell:painted")).toHaveLength(1);
      window.dispatchEvent(new Event("blur"));
      window.dispatchEvent(new Event("focus"));
      vi.advanceTimersByTime(150);
      expect(body.scrollTop).toBe(900); // once drawn, a focus without a press is the user's again
    } finally {
      delete app.webkit;
      tall.mockRestore();
    }
  });

  it("wakes showing its writing scrolled as it fell asleep, and tells how far it is scrolled", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`);
    const content = JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });
    const scrolled = () => (window as unknown as { __quovaWritingScroll?: () => number }).__quovaWritingScroll?.();
    const { host } = await mount(`?id=${ID}&m=22&scroll=140`, fresh({ content, plain: lines.join("\n") }));
    const body = host.querySelector(".body") as HTMLElement;
    expect(body.scrollTop).toBe(140);
    expect(scrolled()).toBe(140);
    body.scrollTop = 60;
    expect(scrolled()).toBe(60);
  });

  it("keeps its scroll when it is picked up by its strip", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`);
    const content = JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const tall = vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(900);
    program.on("begin_drag", () => null).on("shell:start_move", () => null);
    const { host } = await mount(`?id=${ID}&m=22`, fresh({ content, plain: lines.join("\n") }));
    await vi.advanceTimersByTimeAsync(50);
    const body = host.querySelector(".body") as HTMLElement;
    window.dispatchEvent(new Event("blur"));
    host.querySelector(".glue")!.dispatchEvent(new MouseEvent("pointerdown", { button: 0, bubbles: true, cancelable: true }));
    window.dispatchEvent(new Event("focus"));
    vi.advanceTimersByTime(150);
    expect(body.scrollTop).toBe(0);
    tall.mockRestore();
  });

  it("keeps its caret and scroll when the focus comes back from its own menu", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`);
    const content = JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const tall = vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(900);
    const menu = deferred<string | null>();
    program.on("shell:popup_menu", () => menu.promise).on("list_boards", () => []).on("list_desktops", () => []);
    const { host, sheet } = await mount(`?id=${ID}&m=22`, fresh({ content, plain: lines.join("\n") }));
    await vi.advanceTimersByTimeAsync(50);
    const body = host.querySelector(".body") as HTMLElement;
    const refocus = () => {
      window.dispatchEvent(new Event("blur"));
      window.dispatchEvent(new Event("focus"));
      vi.advanceTimersByTime(150);
    };

    sheet()!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    await vi.advanceTimersByTimeAsync(0);
    expect(program.of("shell:popup_menu")).toHaveLength(1);
    refocus(); // the grab ends before the answer comes
    expect(body.scrollTop).toBe(0);
    menu.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    refocus(); // or just after it
    expect(body.scrollTop).toBe(0);

    const now = performance.now();
    vi.spyOn(performance, "now").mockReturnValue(now + 1000);
    refocus(); // a later focus is the user's again
    expect(body.scrollTop).toBe(900);
    tall.mockRestore();
  });

  it("reports what it shows for a picture only while it is settled", async () => {
    program
      .on("begin_drag", () => null)
      .on("shell:start_move", () => null)
      .on("touch_note", () => old);
    const state = () =>
      (window as unknown as { __quovaPictureState?: () => string | null }).__quovaPictureState?.() ?? null;
    const old = fresh({ touchedAt: Date.now() - 8 * 86_400_000, color: "mint" });
    const { host } = await mount(`?id=${ID}&m=22&enter=slap`, old, { tilt: false });
    expect(state()).toBeNull(); // the slap is still playing
    vi.advanceTimersByTime(700);
    const shown = JSON.parse(state()!);
    expect(shown.note).toEqual(old);
    expect(shown.settings.tilt).toBe(false);
    expect(shown.age).toBe(2);
    // Picked up by its strip: a drag is no moment for a picture, nor is its landing.
    host.querySelector(".glue")!.dispatchEvent(new MouseEvent("pointerdown", { button: 0, bubbles: true, cancelable: true }));
    expect(state()).toBeNull();
    program.emit("drag-end", { label: `note-${ID}` });
    expect(state()).toBeNull();
    vi.advanceTimersByTime(400);
    expect(state()).not.toBeNull();
    program.emit("note-leaving", { noteId: ID, kind: "crumple" });
    expect(state()).toBeNull();
  });

  it("lets go of everything when it goes away", async () => {
    await mount(`?id=${ID}&m=22`);
    dispose!();
    dispose = null;
    await settle();
    for (const event of ["note-changed", "drag-end", "board-hover", "settings-changed", "note-leaving", "note-reveal"]) {
      expect(program.listening(event)).toBe(0);
    }
    for (const hook of ["__quovaPictureState", "__quovaWritingScroll", "__quovaShownPicture"])
      expect((window as unknown as Record<string, unknown>)[hook], hook).toBeUndefined();
  });
});

describe("the spare note page", () => {
  it("shows nothing until it is told its note, then that note, once, at that note's address", async () => {
    program.on("get_note", () => fresh()).on("get_settings", () => makeSettings());
    const before = window.location.href;
    history.replaceState(null, "", "/note.html");
    const app = document.createElement("div");
    app.id = "app";
    document.body.append(app);
    const spare = window as unknown as { __quovaShowNote?: (search: string) => boolean };
    try {
      await import("../assets/pages/note"); // run once: nothing else here imports it
      await settle();
      expect(app.innerHTML).toBe("");
      expect(program.calls).toEqual([]);

      const showNote = spare.__quovaShowNote!;
      expect(showNote(`?id=${ID}&m=22`)).toBe(true);
      expect(window.location.search).toBe(`?id=${ID}&m=22`);
      await settle();
      expect(app.querySelector(".sheet")).not.toBeNull();
      expect(program.of("get_note").map((call) => call.args)).toEqual([{ id: ID }]);
      // Given to one note, it is that note's page: the program cannot hand it another.
      expect(spare.__quovaShowNote).toBeUndefined();
    } finally {
      window.dispatchEvent(new Event("pagehide"));
      delete spare.__quovaShowNote;
      history.replaceState(null, "", before);
    }
  });
});
