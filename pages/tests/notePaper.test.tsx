import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { createSignal } from "solid-js";
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { NotePaper, FRONT_PIN_TITLE, type NotePaperHandle } from "../assets/notepaper/NotePaper";
import type { NoteMode } from "../assets/notepaper/menus";
import { setCanvasFactory } from "../assets/notepaper/swatches";
import { pinColorOf, tiltOf } from "../assets/look";
import type { Note, NotePatch, Settings } from "../assets/records";
import { DAY, FakeProgram, makeNote, makeSettings, settle } from "./support/fakeProgram";

const NOW = 1_700_000_000_000 + 30 * DAY;
const doc = (...paragraphs: string[]) =>
  JSON.stringify({ type: "doc", content: paragraphs.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });

let program: FakeProgram;
let clockStart = 0;
let dispose: (() => void) | null = null;

/** The program as the note's commands behave: each answers the note as stored. */
function notesProgram(start: Note) {
  let stored = { ...start };
  program = new FakeProgram()
    .on("update_note", (args) => {
      stored = { ...stored, ...(args!.patch as NotePatch) } as Note;
      return stored;
    })
    .on("set_note_collapsed", (args) => (stored = { ...stored, collapsed: args!.collapsed as boolean }))
    .on("touch_note", () => (stored = { ...stored, touchedAt: Date.now() }))
    .on("hide_note", () => null)
    .on("trash_note", () => null)
    .on("shell:popup_menu", () => null)
    .on("list_desktops", () => [])
    .on("list_boards", () => []);
}

interface Mounted {
  host: HTMLElement;
  sheet(): HTMLElement;
  editor(): Editor;
  updates: Note[];
  stripDowns: number;
  scales: number[];
  handle: NotePaperHandle;
  setNote(note: Note): void;
  setLifted(lifted: boolean): void;
  note(): Note;
}

function mount(
  note: Note,
  options: {
    settings?: Partial<Settings>;
    mode?: NoteMode;
    zoom?: number;
    outerZoom?: number;
    enter?: string;
    lifted?: boolean;
    scale?: boolean;
  } = {},
): Mounted {
  if (!program) notesProgram(note);
  const host = document.createElement("div");
  document.body.append(host);
  const [current, setNote] = createSignal(note);
  const [lifted, setLifted] = createSignal(options.lifted ?? false);
  const m = { updates: [] as Note[], stripDowns: 0, scales: [] as number[] } as Mounted;
  dispose = render(
    () => (
      <NotePaper
        note={current()}
        settings={makeSettings(options.settings)}
        mode={options.mode ?? "desktop"}
        zoom={options.zoom ?? 1}
        outerZoom={options.outerZoom}
        enter={options.enter}
        lifted={lifted()}
        onUpdate={(next) => {
          m.updates.push(next);
          setNote(next);
        }}
        onStripDown={() => m.stripDowns++}
        onScale={options.scale === false ? undefined : (s) => m.scales.push(s)}
        ref={(handle) => (m.handle = handle)}
      />
    ),
    host,
  );
  m.host = host;
  m.sheet = () => host.querySelector(".sheet") as HTMLElement;
  m.editor = () => (host.querySelector(".ProseMirror") as unknown as { editor: Editor }).editor;
  m.setNote = setNote;
  m.setLifted = setLifted;
  m.note = current;
  return m;
}

function typeAtEnd(editor: Editor, text: string) {
  const view = editor.view;
  view.dispatch(view.state.tr.setSelection(TextSelection.atEnd(view.state.doc)));
  view.dispatch(view.state.tr.insertText(text));
}

/** A press once the page's clock has come to `at` ms after the test began. */
function press(target: Element, at: number, button = 0) {
  vi.advanceTimersByTime(at - (performance.now() - clockStart));
  target.dispatchEvent(new MouseEvent("pointerdown", { button, bubbles: true, cancelable: true }));
}

const toolbarLabels = (host: HTMLElement) => [...host.querySelectorAll(".toolbar button")].map((b) => b.getAttribute("aria-label"));
const button = (host: HTMLElement, label: string) => host.querySelector(`.toolbar button[aria-label="${label}"]`) as HTMLButtonElement;
const saves = () => program.of("update_note").map((call) => call.args!.patch as NotePatch);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "performance"] });
  vi.setSystemTime(NOW);
  clockStart = performance.now();
  setCanvasFactory(() => null); // jsdom draws nothing; the swatches are tested with the menus
});
afterEach(() => {
  dispose?.();
  dispose = null;
  program?.stop();
  program = undefined as unknown as FakeProgram;
  document.body.innerHTML = "";
  vi.useRealTimers();
  vi.restoreAllMocks();
  setCanvasFactory(null);
});

describe("how a note looks", () => {
  const id = "abc";
  it.each<[string, NoteMode, Partial<Settings>, string[], string]>([
    ["a desktop note with effects on", "desktop", {}, ["sheet", "age-0"], `${tiltOf(id)}deg`],
    ["a desktop note with effects off is flat and straight", "desktop", { effects: false }, ["sheet", "age-0", "flat"], "0deg"],
    ["a board note stays tilted with effects off", "board", { effects: false }, ["sheet", "age-0"], `${tiltOf(id)}deg`],
    ["a note with tilt off is straight", "dashboard", { tilt: false }, ["sheet", "age-0"], "0deg"],
  ])("%s", (_name, mode, settings, classes, tilt) => {
    const { sheet } = mount(makeNote({ id, touchedAt: NOW }), { mode, settings });
    expect([...sheet().classList]).toEqual(classes);
    expect(sheet().style.getPropertyValue("--tilt")).toBe(tilt);
  });

  it.each([
    [0, true, "age-0"],
    [3, true, "age-1"],
    [8, true, "age-2"],
    [21, true, "age-3"],
    [40, false, "age-0"],
  ])("a note touched %d days ago with aging %s is %s", (days, aging, level) => {
    const { sheet } = mount(makeNote({ touchedAt: NOW - days * DAY }), { settings: { aging } });
    expect(sheet().classList.contains(level)).toBe(true);
  });

  it("ages while it stays open", () => {
    const { sheet } = mount(makeNote({ touchedAt: NOW - 3 * DAY + 5 * 60_000 }));
    expect(sheet().classList.contains("age-0")).toBe(true);
    vi.advanceTimersByTime(600_000);
    expect(sheet().classList.contains("age-1")).toBe(true);
  });

  it("draws the paper from its keys, unknown keys falling back to the defaults", () => {
    const { host } = mount(makeNote({ color: "plaid", paper: "papyrus onclick", pen: "quill", ink: "glitter", shape: "hexagon" }));
    const paper = host.querySelector(".paper") as HTMLElement;
    expect(paper.className).toBe("paper plain");
    expect(paper.style.getPropertyValue("--paper")).toBe("#FDF38A");
    expect(paper.style.getPropertyValue("--ink")).toBe("#1C1C1C");
    const stage = host.querySelector(".stage") as HTMLElement;
    expect([stage.style.width, stage.style.height]).toEqual(["240px", "240px"]);
  });

  it.each<[string, NoteMode, Partial<Note>, string | null, string | null]>([
    ["no pin on a desktop note", "desktop", {}, null, null],
    ["the front pin on a note kept in front", "desktop", { layer: "top" }, "pushpin front", "#D93A3A"],
    ["the front pin in the dashboard too", "dashboard", { layer: "top" }, "pushpin front", "#D93A3A"],
    ["its own pin on a board", "board", {}, "pushpin", pinColorOf("abc")],
  ])("%s", (_name, mode, fields, pinClass, colour) => {
    const { host } = mount(makeNote({ id: "abc", ...fields }), { mode });
    const pin = host.querySelector(".pushpin") as HTMLElement | null;
    expect(pin?.className ?? null).toBe(pinClass);
    expect(pin?.style.getPropertyValue("--pin") ?? null).toBe(colour);
    if (pinClass === "pushpin front") expect(pin!.title).toBe(FRONT_PIN_TITLE);
  });

  // A toolbar that would cover a small note's whole strip hangs below it instead.
  it.each<[string, NoteMode, number, string[], boolean]>([
    ["desktop", "desktop", 1, ["Paper colour", "Pen, ink and text size", "Checklist", "Draw", "Keep in front", "Hide from desktop", "More"], false],
    ["board", "board", 1, ["Paper colour", "Pen, ink and text size", "Checklist", "Draw", "Hide from desktop", "More"], false],
    ["dashboard", "dashboard", 1, ["Paper colour", "Pen, ink and text size", "Checklist", "Draw", "More"], false],
    ["desktop, shown narrower than 200 px", "desktop", 0.8, ["Paper colour", "Checklist", "Draw", "More"], true],
    ["desktop, shown exactly 200 px wide", "desktop", 200 / 240, ["Paper colour", "Pen, ink and text size", "Checklist", "Draw", "Keep in front", "Hide from desktop", "More"], false],
  ])("the toolbar in the mode %s", (_name, mode, zoom, labels, belowStrip) => {
    const { host } = mount(makeNote(), { mode, zoom });
    expect(toolbarLabels(host)).toEqual(labels);
    const toolbar = host.querySelector(".toolbar") as HTMLElement;
    expect(toolbar.style.transform).toBe(`scale(${1 / zoom})`);
    expect(toolbar.classList.contains("below-strip")).toBe(belowStrip);
  });

  it("gives a note in front its toolbar title and pin colour", () => {
    const { host } = mount(makeNote({ layer: "top" }));
    const front = button(host, "Keep in front");
    expect(front.title).toBe("In front of all windows — click to put it back on the desktop");
    expect(front.classList.contains("on")).toBe(true);
    expect(front.querySelector("circle")!.getAttribute("fill")).toBe("#d93a3a");
  });

  it("shows no toolbar and no corner when folded, and a corner only when the page scales", () => {
    expect(mount(makeNote({ collapsed: true })).host.querySelector(".toolbar, .corner")).toBeNull();
    dispose?.();
    expect(mount(makeNote(), { scale: false }).host.querySelector(".corner")).toBeNull();
    dispose?.();
    expect(mount(makeNote()).host.querySelector(".corner")!.getAttribute("title")).toBe("Drag to resize");
  });

  it("shows writing from data as text, never as markup", () => {
    const hostile = '<img src=x onerror="window.__owned=1"><b>bold</b>';
    const { host } = mount(makeNote({ content: doc(hostile), plain: hostile }));
    const writing = host.querySelector(".writing")!;
    expect(writing.querySelector("img, b")).toBeNull();
    expect(writing.textContent).toBe(hostile);
  });
});

describe("saving the writing", () => {
  it("saves once, 350 ms after the last key, and hands the note back", async () => {
    const m = mount(makeNote({ content: doc("Milk") }));
    typeAtEnd(m.editor(), " and");
    vi.advanceTimersByTime(200);
    typeAtEnd(m.editor(), " eggs");
    vi.advanceTimersByTime(349);
    expect(saves()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(saves()).toEqual([{ content: doc("Milk and eggs"), plain: "Milk and eggs" }]);
    await settle();
    expect(m.updates.map((n) => n.plain)).toEqual(["Milk and eggs"]);
  });

  it("saves at once when the window loses the focus", () => {
    const m = mount(makeNote());
    typeAtEnd(m.editor(), "x");
    window.dispatchEvent(new Event("blur"));
    expect(saves()).toHaveLength(1);
    vi.advanceTimersByTime(1000);
    expect(saves()).toHaveLength(1);
  });

  it("saves nothing on load, nor on a blur with nothing changed", () => {
    mount(makeNote({ content: doc("Milk") }));
    window.dispatchEvent(new Event("blur"));
    vi.advanceTimersByTime(1000);
    expect(saves()).toEqual([]);
  });

  it("sends nothing when a change is taken back before the save", () => {
    const m = mount(makeNote({ content: doc("Milk") }));
    typeAtEnd(m.editor(), "!");
    m.editor().commands.undo();
    expect(m.editor().getText()).toBe("Milk");
    vi.advanceTimersByTime(1000);
    window.dispatchEvent(new Event("blur"));
    expect(saves()).toEqual([]);
  });

  it("sends the pending writing when it goes away", () => {
    const m = mount(makeNote());
    typeAtEnd(m.editor(), "last words");
    dispose!();
    dispose = null;
    expect(saves()).toEqual([{ content: doc("last words"), plain: "last words" }]);
  });

  it("hands over its pending writing when the program is about to end, and answers once it is stored", async () => {
    const m = mount(makeNote());
    let store: (note: Note) => void = () => {};
    program.on("update_note", (args) => new Promise<Note>((resolve) => (store = resolve)).then(() => ({ ...m.note(), ...(args!.patch as NotePatch) })));
    typeAtEnd(m.editor(), "typed just now");
    let answered = false;
    const asked = program.ask("flush-saves").then(() => (answered = true));
    expect(saves()).toEqual([{ content: doc("typed just now"), plain: "typed just now" }]);
    await settle();
    expect(answered).toBe(false);
    store(m.note());
    await asked;
    expect(answered).toBe(true);
    vi.advanceTimersByTime(1000);
    expect(saves()).toHaveLength(1);
  });

  it("sends a failed save again until it is stored, and stops once the note is gone", async () => {
    const m = mount(makeNote({ id: "n9" }));
    const failures = ["database is locked", "note n9 not found"];
    program.on("update_note", () => Promise.reject(failures.shift()));
    vi.spyOn(console, "error").mockImplementation(() => {});
    typeAtEnd(m.editor(), "zz");
    vi.advanceTimersByTime(350);
    await settle();
    vi.advanceTimersByTime(500);
    expect(saves().map((p) => p.plain)).toEqual(["zz", "zz"]);
    await settle();
    vi.advanceTimersByTime(60_000);
    typeAtEnd(m.editor(), "!");
    vi.advanceTimersByTime(60_000);
    expect(saves()).toHaveLength(2);
  });

  it("shows what it recovered from a document it cannot read, and saves only when the user writes", async () => {
    const stored = JSON.stringify({ type: "doc", content: [{ type: "heading", content: [{ type: "text", text: "Shopping" }] }] });
    const m = mount(makeNote({ content: stored, plain: "Shopping\nmilk" }));
    expect(m.editor().getText({ blockSeparator: "\n" })).toBe("Shopping\nmilk");
    vi.advanceTimersByTime(1000);
    window.dispatchEvent(new Event("blur"));
    expect(saves()).toEqual([]);
    typeAtEnd(m.editor(), "!");
    vi.advanceTimersByTime(350);
    expect(saves()).toEqual([{ content: doc("Shopping", "milk!"), plain: "Shopping\nmilk!" }]);
  });

  it("follows another window's change only while nothing of its own is waiting", async () => {
    const m = mount(makeNote({ content: doc("mine") }));
    typeAtEnd(m.editor(), "!");
    // A save is pending: the change from elsewhere must not overwrite the typing.
    m.setNote({ ...m.note(), content: doc("theirs") });
    expect(m.editor().getText()).toBe("mine!");
    vi.advanceTimersByTime(350);
    await settle();
    expect(m.editor().getText()).toBe("mine!");
    // Nothing waiting now: the next change is followed, and not saved back.
    m.setNote({ ...m.note(), content: doc("theirs") });
    expect(m.editor().getText()).toBe("theirs");
    vi.advanceTimersByTime(1000);
    expect(saves()).toHaveLength(1);
  });

  it("empties the editor when another window empties the note", () => {
    const m = mount(makeNote({ content: doc("gone soon") }));
    m.setNote({ ...m.note(), content: "" });
    expect(m.editor().getText()).toBe("");
    vi.advanceTimersByTime(1000);
    expect(saves()).toEqual([]);
  });

  it("sends a new look right behind the writing before it", async () => {
    const m = mount(makeNote());
    typeAtEnd(m.editor(), "text");
    button(m.host, "Keep in front").click();
    expect(saves()).toEqual([{ content: doc("text"), plain: "text" }, { layer: "top" }]);
    await settle();
    expect(m.note().layer).toBe("top");
    button(m.host, "Keep in front").click();
    await settle();
    expect(saves()[2]).toEqual({ layer: null });
  });
});

describe("the strip", () => {
  it("starts a drag on one press and folds on a second within 350 ms", async () => {
    const m = mount(makeNote());
    const glue = m.host.querySelector(".glue")!;
    press(glue, 1000);
    expect(m.stripDowns).toBe(1);
    press(glue, 1349);
    expect(m.stripDowns).toBe(1);
    await settle();
    expect(program.of("set_note_collapsed").map((c) => c.args)).toEqual([{ id: m.note().id, collapsed: true }]);
    expect(m.sheet().classList.contains("collapsed")).toBe(true);
    // Folded, the whole sheet is the strip: two quick presses unfold it.
    press(m.host.querySelector(".body")!, 5000);
    press(m.host.querySelector(".body")!, 5100);
    await settle();
    expect(program.of("set_note_collapsed").map((c) => c.args!.collapsed)).toEqual([true, false]);
    expect(m.stripDowns).toBe(2);
  });

  it.each([
    ["a secondary button", 2, false],
    ["a press in draw mode", 0, true],
  ])("ignores %s", (_name, buttonNo, drawMode) => {
    const m = mount(makeNote());
    if (drawMode) button(m.host, "Draw").click();
    press(m.host.querySelector(".glue")!, 1000, buttonNo);
    press(m.host.querySelector(".glue")!, 1100, buttonNo);
    expect(m.stripDowns).toBe(0);
    expect(program.of("set_note_collapsed")).toEqual([]);
  });

  it("saves the writing before folding", async () => {
    const m = mount(makeNote());
    typeAtEnd(m.editor(), "before the fold");
    press(m.host.querySelector(".glue")!, 1000);
    press(m.host.querySelector(".glue")!, 1100);
    await settle();
    expect(program.names().filter((n) => n !== "touch_note")).toEqual(["update_note", "set_note_collapsed"]);
  });
});

describe("the resize corner", () => {
  it.each<[string, Partial<Note>, number, number, number[]]>([
    ["240 px right and down adds 1 to a square note", { scale: 1 }, 1, 240, [1.5, 2]],
    ["on a board zoomed 2x the same drag adds half as much", { scale: 1 }, 2, 240, [1.25, 1.5]],
    ["a wide note counts each axis by its own side", { shape: "wide", scale: 1 }, 1, 336, [1 + (168 / 336 + 168 / 200) / 2, 1 + (336 / 336 + 336 / 200) / 2]],
    ["it starts from the shown scale and stops at 3", { scale: 2.5 }, 1, 480, [3, 3]],
  ])("%s", (_name, fields, outerZoom, distance, scales) => {
    const m = mount(makeNote(fields), { outerZoom, mode: "board" });
    const corner = m.host.querySelector(".corner")!;
    const pointer = (type: string, moved: number) =>
      corner.dispatchEvent(new MouseEvent(type, { button: 0, screenX: 500 + moved, screenY: 400 + moved, bubbles: true, cancelable: true }));
    pointer("pointerdown", 0);
    pointer("pointermove", distance / 2);
    pointer("pointermove", distance);
    pointer("pointerup", distance);
    pointer("pointermove", distance * 2);
    expect(m.scales).toEqual(scales);
    // A press on the corner is no press on the paper: the aged note is not touched.
    expect(program.of("touch_note")).toEqual([]);
  });
});

describe("touching an aged note", () => {
  it.each([
    ["a fresh note is never touched", 0, ".body", 0],
    ["an aged note is touched by a press on the paper", 8, ".body", 1],
    ["and by a press on the strip", 8, ".glue", 1],
    ["but not by a press on a toolbar button", 8, ".toolbar button", 0],
  ])("%s", async (_name, days, where, touches) => {
    const m = mount(makeNote({ touchedAt: NOW - days * DAY }));
    press(m.host.querySelector(where)!, 1000);
    await settle();
    expect(program.of("touch_note")).toHaveLength(touches);
    if (touches) {
      expect(m.sheet().classList.contains("press")).toBe(true);
      expect(m.sheet().classList.contains("age-0")).toBe(true);
      vi.advanceTimersByTime(320);
      expect(m.sheet().classList.contains("press")).toBe(false);
    }
  });
});

describe("leaving", () => {
  /** Chooses the item with this text when the note menu pops up. */
  const choose = (text: string) =>
    program.on("shell:popup_menu", (args) => {
      const items = args!.items as { id?: string; text?: string }[];
      return items.find((item) => item.text === text)?.id ?? null;
    });

  it.each<[string, (m: Mounted) => void, string, string, number]>([
    ["hides from the toolbar", (m) => button(m.host, "Hide from desktop").click(), "fly", "hide_note", 380],
    [
      "goes to the trash from the menu",
      (m) => {
        choose("Move to Trash");
        m.sheet().dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
      },
      "crumple",
      "trash_note",
      460,
    ],
  ])("%s after its writing is saved", async (_name, act, effect, command, delay) => {
    const m = mount(makeNote());
    typeAtEnd(m.editor(), "keep me");
    act(m);
    await vi.advanceTimersByTimeAsync(0);
    expect(m.sheet().classList.contains(effect)).toBe(true);
    expect(program.names().filter((n) => !/^(list_|shell:)/.test(n))).toEqual(["update_note"]);
    await vi.advanceTimersByTimeAsync(delay - 1);
    expect(program.of(command)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(program.of(command).map((c) => c.args)).toEqual([{ id: m.note().id }]);
  });

  it("stops listening when it goes away", async () => {
    mount(makeNote());
    await settle();
    const listening = () => ["note-leaving", "note-reveal", "flush-saves"].map((event) => program.listening(event));
    expect(listening()).toEqual([1, 1, 1]);
    dispose!();
    dispose = null;
    await settle();
    expect(listening()).toEqual([0, 0, 0]);
  });

  it.each([
    ["fly", "fly"],
    ["crumple", "crumple"],
  ])("plays another window's %s on this note only", (kind, effect) => {
    const m = mount(makeNote());
    program.emit("note-leaving", { noteId: "someone-else", kind });
    expect(m.sheet().classList.contains(effect)).toBe(false);
    program.emit("note-leaving", { noteId: m.note().id, kind });
    expect(m.sheet().classList.contains(effect)).toBe(true);
    vi.advanceTimersByTime(2000);
    expect(m.sheet().classList.contains(effect)).toBe(false);
  });

  it("wiggles when revealed", () => {
    const m = mount(makeNote());
    program.emit("note-reveal", { noteId: m.note().id });
    expect(m.sheet().classList.contains("wiggle")).toBe(true);
    vi.advanceTimersByTime(900);
    expect(m.sheet().classList.contains("wiggle")).toBe(false);
  });
});

describe("effects", () => {
  it("slaps a new note down, and lands a lifted one", () => {
    const m = mount(makeNote(), { enter: "slap" });
    expect(m.sheet().classList.contains("slap")).toBe(true);
    vi.advanceTimersByTime(650);
    expect(m.sheet().classList.contains("slap")).toBe(false);
    m.setLifted(true);
    expect(m.sheet().classList.contains("lifted")).toBe(true);
    m.setLifted(false);
    expect(m.sheet().classList.contains("press")).toBe(true);
  });

  it("lands a note that arrived lifted", () => {
    const m = mount(makeNote(), { enter: "lift", lifted: true });
    m.setLifted(false);
    expect(m.sheet().classList.contains("press")).toBe(true);
  });
});

describe("drawing", () => {
  const stroke = (x: number) => ({ c: "#3A3A3A", w: 2.4, p: [[x, 10, 1], [x + 5, 20, 1]] });

  it("switches the toolbar to the drawing tools and back", () => {
    const m = mount(makeNote());
    button(m.host, "Draw").click();
    expect(toolbarLabels(m.host)).toEqual(["Pen", "Eraser", "Undo", "Done"]);
    expect(button(m.host, "Undo").disabled).toBe(true);
    expect(button(m.host, "Undo").title).toBe("Undo (Ctrl+Z)");
    expect(m.editor().isEditable).toBe(false);
    button(m.host, "Eraser").click();
    expect(button(m.host, "Eraser").classList.contains("on")).toBe(true);
    expect(m.host.querySelector(".doodle")!.classList.contains("erasing")).toBe(true);
    button(m.host, "Done").click();
    expect(toolbarLabels(m.host)[0]).toBe("Paper colour");
    expect(m.editor().isEditable).toBe(true);
  });

  it.each([
    ["the undo button", (m: Mounted) => button(m.host, "Undo").click()],
    ["Ctrl+Z", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true, cancelable: true }))],
    ["Ctrl+Shift+Z", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Z", ctrlKey: true, shiftKey: true, cancelable: true }))],
  ])("removes the last stroke with %s", async (_name, undo) => {
    const m = mount(makeNote({ doodle: JSON.stringify([stroke(1), stroke(50)]) }));
    button(m.host, "Draw").click();
    undo(m);
    expect(saves()).toEqual([{ doodle: JSON.stringify([stroke(1)]) }]);
    await settle();
    expect(m.host.querySelectorAll(".doodle path")).toHaveLength(1);
  });

  it("leaves draw mode on Escape, and on folding", async () => {
    const m = mount(makeNote());
    button(m.host, "Draw").click();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(toolbarLabels(m.host)[0]).toBe("Paper colour");
    button(m.host, "Draw").click();
    m.setNote({ ...m.note(), collapsed: true });
    m.setNote({ ...m.note(), collapsed: false });
    expect(toolbarLabels(m.host)[0]).toBe("Paper colour");
  });

  it("keeps a committed stroke on screen while it is saved, and drops it when the save fails", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const m = mount(makeNote({ doodle: JSON.stringify([stroke(1)]) }));
    program.on("update_note", () => Promise.reject("database is locked"));
    button(m.host, "Draw").click();
    button(m.host, "Undo").click();
    expect(m.host.querySelectorAll(".doodle path")).toHaveLength(0);
    await settle();
    expect(m.host.querySelectorAll(".doodle path")).toHaveLength(1);
    expect(errors).toHaveBeenCalledWith(expect.any(String), "database is locked");
  });
});
