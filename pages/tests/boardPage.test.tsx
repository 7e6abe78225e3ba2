import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { BoardPage, readBoardId } from "../assets/pages/BoardPage";
import { setCanvasFactory } from "../assets/notepaper/swatches";
import type { MenuItem } from "../assets/bridge";
import type { Board, Link, Note } from "../assets/records";
import { deferred, FakeProgram, makeNote, makeSettings, settle } from "./support/fakeProgram";

const BOARD = "b-1";
const NOW = 1_800_000_000_000;

function makeBoard(fields: Partial<Board> = {}): Board {
  return {
    id: BOARD,
    name: "Plans",
    emoji: "📌",
    surface: "cork",
    placement: "desktop",
    desktop: null,
    layer: "wallpaper",
    x: 0,
    y: 0,
    w: 800,
    h: 600,
    zoom: 1,
    collapsed: false,
    sort: 0,
    createdAt: NOW,
    updatedAt: NOW,
    ...fields,
  };
}

/** A note pinned on the board, handled just now (so pressing it touches nothing). */
const pinned = (id: string, fields: Partial<Note> = {}) =>
  makeNote({ id, boardId: BOARD, touchedAt: NOW, x: 100, y: 100, ...fields });

const link = (a: string, b: string, color = "red"): Link => ({ id: `L-${a}-${b}`, boardId: BOARD, a, b, color, createdAt: NOW });

/** What the program holds; every load answers from it. */
interface Stored {
  board: Board;
  notes: Note[];
  links: Link[];
}

let program: FakeProgram;
let stored: Stored;
let dispose: (() => void) | null = null;
let host: HTMLElement;

const QUIET = [
  "begin_drag", "shell:start_move", "shell:popup_menu", "move_note_on_board", "tear_off_note", "set_note_scale",
  "add_link", "haptic", "set_link_color", "delete_link", "tidy_board", "delete_board", "open_dashboard", "list_desktops",
];

async function mount(fields: Partial<Stored> = {}) {
  stored = { board: makeBoard(), notes: [], links: [], ...fields };
  for (const cmd of QUIET) program.on(cmd, () => null);
  program
    .on("get_board", () => stored.board)
    .on("board_notes", () => stored.notes)
    .on("board_links", () => stored.links)
    .on("get_settings", () => makeSettings())
    .on("new_note", () => pinned("new"))
    .on("set_board_collapsed", (args) => (stored.board = { ...stored.board, collapsed: args!.collapsed as boolean }))
    .on("update_board", (args) => (stored.board = { ...stored.board, ...(args!.patch as Partial<Board>) }));
  host = document.createElement("div");
  document.body.append(host);
  dispose = render(() => <BoardPage id={BOARD} />, host);
  await settle();
}

const $ = <T extends Element = HTMLElement>(selector: string) => host.querySelector(selector) as T | null;
const root = () => $(".board")!;
const noteEl = (id: string) => $(`.pinned[data-note="${id}"]`);
const zOf = (id: string) => Number(noteEl(id)!.style.zIndex);
const tool = (title: string) => host.querySelector(`button[title="${title}"]`) as HTMLButtonElement;
const loads = () => program.of("get_board").length;

function pointer(target: EventTarget, type: string, fields: MouseEventInit = {}) {
  target.dispatchEvent(new MouseEvent(type, { button: 0, bubbles: true, cancelable: true, ...fields }));
}

/** Moves the page's clock on by `ms`, running what falls due. */
async function later(ms: number) {
  vi.advanceTimersByTime(ms);
  await settle();
}

/** Answers the next native menu with the item of that text; returns the items shown. */
function choose(text: string | null): { shown: MenuItem[] } {
  const seen = { shown: [] as MenuItem[] };
  program.on("shell:popup_menu", (args) => {
    seen.shown = args!.items as MenuItem[];
    const find = (items: MenuItem[]): string | null => {
      for (const item of items) {
        if (item.text === text && item.id) return item.id;
        const inner = item.items ? find(item.items) : null;
        if (inner) return inner;
      }
      return null;
    };
    return find(seen.shown);
  });
  return seen;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "performance"] });
  vi.setSystemTime(NOW);
  program = new FakeProgram();
  setCanvasFactory(() => null);
});
afterEach(() => {
  dispose?.();
  dispose = null;
  program.stop();
  document.body.innerHTML = "";
  setCanvasFactory(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it.each([
  ["?id=b-1", "b-1"],
  ["", ""],
  ["?id=a%20b&x=1", "a b"],
])("reads the board id of %j", (search, id) => {
  expect(readBoardId(search)).toBe(id);
});

describe("loading", () => {
  it("asks for board, notes and strings at once and draws nothing before board and settings are in", async () => {
    const board = deferred<Board>();
    const settings = deferred<ReturnType<typeof makeSettings>>();
    program.on("get_board", () => board.promise).on("board_notes", () => []).on("board_links", () => []);
    program.on("get_settings", () => settings.promise);
    host = document.createElement("div");
    document.body.append(host);
    dispose = render(() => <BoardPage id={BOARD} />, host);
    await settle();
    expect(program.names().sort()).toEqual(["board_links", "board_notes", "get_board", "get_settings"]);
    expect(program.of("get_board")[0].args).toEqual({ id: BOARD });
    board.resolve(makeBoard());
    await settle();
    expect($(".board")).toBeNull();
    settings.resolve(makeSettings());
    await settle();
    expect($(".board")).not.toBeNull();
    expect($(".empty")!.textContent).toBe("Double-click to add a note — or drag one here");
  });

  it("places notes in board units on a layer scaled by the zoom, stacked in the order loaded", async () => {
    await mount({
      board: makeBoard({ zoom: 2 }),
      notes: [pinned("a", { x: 30, y: 40 }), pinned("b", { x: 200, y: 50, shape: "wide", scale: 0.5 })],
    });
    const content = $(".content")!;
    expect(content.style.transform).toBe("scale(2)");
    expect(content.style.width).toBe("50%");
    const a = noteEl("a")!;
    expect([a.style.left, a.style.top, a.style.width, a.style.height]).toEqual(["30px", "40px", "240px", "240px"]);
    expect([noteEl("b")!.style.width, noteEl("b")!.style.height]).toEqual(["168px", "100px"]);
    expect(zOf("a")).toBeLessThan(zOf("b"));
    expect($(".empty")).toBeNull();
  });

  it("keeps its stacking order across loads and puts notes new to it on top", async () => {
    await mount({ notes: [pinned("a"), pinned("b"), pinned("c")] });
    expect(program.listening("data-changed")).toBe(1);
    // Dragging "a" brings it to the top.
    pointer(noteEl("a")!.querySelector(".glue")!, "pointerdown", { clientX: 110, clientY: 110 });
    pointer(window, "pointerup");
    await settle();
    stored.notes = [pinned("d"), pinned("c"), pinned("b"), pinned("a")];
    program.emit("data-changed", null);
    await settle();
    const order = ["b", "c", "a", "d"].map(zOf);
    expect(order).toEqual([...order].sort((x, y) => x - y));
  });

  it("shows only the newest load when answers come back out of order", async () => {
    await mount({ notes: [pinned("a")] });
    const slow = deferred<Note[]>();
    program.on("board_notes", () => slow.promise);
    program.emit("data-changed", null);
    program.on("board_notes", () => [pinned("a"), pinned("b")]);
    program.emit("data-changed", null);
    await settle();
    slow.resolve([]);
    await settle();
    expect(noteEl("a")).not.toBeNull();
    expect(noteEl("b")).not.toBeNull();
  });

  it("writes names and emoji as text, never as markup", async () => {
    await mount({ board: makeBoard({ name: "<img src=x onerror=alert(1)>", emoji: "<b>!</b>" }) });
    expect($(".tag-name")!.textContent).toBe("<img src=x onerror=alert(1)>");
    expect($(".tag-emoji")!.textContent).toBe("<b>!</b>");
    expect(host.querySelector("img, b")).toBeNull();
  });
});

describe("presses on the board", () => {
  it.each([
    ["one press moves the window", [0], makeBoard(), ["begin_drag", "shell:start_move"], null],
    ["two presses 349 ms apart add a note there", [0, 349], makeBoard({ zoom: 2 }), ["begin_drag", "shell:start_move", "new_note"], [150, 100]],
    ["two presses 350 ms apart move the window twice", [0, 350], makeBoard(), ["begin_drag", "shell:start_move", "begin_drag", "shell:start_move"], null],
    ["two presses on a folded board unfold it", [0, 200], makeBoard({ collapsed: true }), ["begin_drag", "shell:start_move", "set_board_collapsed"], null],
  ])("%s", async (_name, times, board, calls, at) => {
    await mount({ board });
    const before = program.calls.length;
    let clock = 0;
    for (const time of times) {
      await later(time - clock);
      clock = time;
      pointer($(".board.collapsed") ? $(".surface")! : $(".content")!, "pointerdown", { clientX: 300, clientY: 200 });
      await settle();
    }
    const made = program.calls.slice(before).filter((call) => !["get_board", "board_notes", "board_links"].includes(call.cmd));
    expect(made.map((call) => call.cmd)).toEqual(calls);
    if (at) expect(program.of("new_note")[0].args).toEqual({ boardId: BOARD, at, loose: false });
    if (board.collapsed) expect(program.of("set_board_collapsed")[0].args).toEqual({ id: BOARD, collapsed: false });
  });

  it.each([
    ["a note", () => noteEl("a")!.querySelector(".body")!],
    ["the tag", () => $(".tag-name")!],
    ["a tool", () => tool("More")],
    ["with another button", () => $(".content")!],
  ])("ignores a press on %s", async (name, target) => {
    await mount({ notes: [pinned("a")] });
    program.on("shell:popup_menu", () => null);
    pointer(target(), "pointerdown", { button: name.startsWith("with") ? 2 : 0 });
    await settle();
    expect(program.of("begin_drag")).toEqual([]);
  });
});

describe("dragging a note", () => {
  it("moves it in board units and saves its place once, on release, then loads", async () => {
    await mount({ board: makeBoard({ zoom: 2 }), notes: [pinned("a", { x: 100, y: 100 })] });
    pointer(noteEl("a")!.querySelector(".glue")!, "pointerdown", { clientX: 220, clientY: 210 });
    expect(noteEl("a")!.classList.contains("dragging")).toBe(true);
    pointer(window, "pointermove", { clientX: 420, clientY: 310 });
    pointer(window, "pointermove", { clientX: 620, clientY: 410 });
    expect([noteEl("a")!.style.left, noteEl("a")!.style.top]).toEqual(["300px", "200px"]);
    expect(program.of("move_note_on_board")).toEqual([]);
    const before = loads();
    pointer(window, "pointerup", { clientX: 620, clientY: 410 });
    await settle();
    expect(program.of("move_note_on_board").map((call) => call.args)).toEqual([{ id: "a", x: 300, y: 200 }]);
    expect(loads()).toBe(before + 1);
    expect(noteEl("a")!.classList.contains("dragging")).toBe(false);
    pointer(window, "pointermove", { clientX: 10, clientY: 10 });
    pointer(window, "pointerup");
    await settle();
    expect(program.of("move_note_on_board")).toHaveLength(1);
  });

  it("saves the place of a note pressed and released without moving", async () => {
    await mount({ notes: [pinned("a", { x: 100, y: 100 })] });
    pointer(noteEl("a")!.querySelector(".glue")!, "pointerdown", { clientX: 110, clientY: 110 });
    pointer(window, "pointerup", { clientX: 110, clientY: 110 });
    await settle();
    expect(program.of("move_note_on_board").map((call) => call.args)).toEqual([{ id: "a", x: 100, y: 100 }]);
  });

  it("puts a note whose move was refused back where it is stored", async () => {
    await mount({ notes: [pinned("a", { x: 100, y: 100 })] });
    program.on("move_note_on_board", () => Promise.reject("note isn't on a board"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    pointer(noteEl("a")!.querySelector(".glue")!, "pointerdown", { clientX: 110, clientY: 110 });
    pointer(window, "pointermove", { clientX: 310, clientY: 110 });
    pointer(window, "pointerup");
    await settle();
    expect(noteEl("a")!.style.left).toBe("100px");
  });

  it.each([
    [-4, false],
    [-5, true],
  ])("at client x %s with zoom 1.5 tears off: %s", async (x, torn) => {
    await mount({ board: makeBoard({ zoom: 1.5 }), notes: [pinned("a", { x: 100, y: 100 })] });
    // Grabbed 40 units right of and 10 below the note's corner.
    pointer(noteEl("a")!.querySelector(".glue")!, "pointerdown", { clientX: 210, clientY: 165 });
    pointer(window, "pointermove", { clientX: x, clientY: 165, screenX: 1000, screenY: 700 });
    await settle();
    if (torn) {
      expect(program.of("tear_off_note").map((call) => call.args)).toEqual([{ id: "a", sx: 1000, sy: 700, dx: 60, dy: 15 }]);
      expect(noteEl("a")).toBeNull();
      pointer(window, "pointerup");
      await settle();
      expect(program.of("move_note_on_board")).toEqual([]);
    } else {
      expect(program.of("tear_off_note")).toEqual([]);
      expect(noteEl("a")).not.toBeNull();
    }
  });
});

describe("scaling a note", () => {
  it("shows each new scale at once and saves the last one 120 ms after the last change", async () => {
    await mount({ notes: [pinned("a", { scale: 1 })] });
    const corner = noteEl("a")!.querySelector(".corner")!;
    pointer(corner, "pointerdown", { screenX: 500, screenY: 500 });
    pointer(corner, "pointermove", { screenX: 620, screenY: 620 });
    await later(100);
    pointer(corner, "pointermove", { screenX: 740, screenY: 740 });
    expect(noteEl("a")!.style.width).toBe("480px");
    await later(119);
    expect(program.of("set_note_scale")).toEqual([]);
    await later(1);
    expect(program.of("set_note_scale").map((call) => call.args)).toEqual([{ id: "a", scale: 2 }]);
  });
});

describe("strings", () => {
  const two = () => ({ notes: [pinned("a", { x: 0, y: 0 }), pinned("b", { x: 400, y: 0 })] });

  it("ties two notes picked in string mode, then loads", async () => {
    await mount(two());
    tool("Tie notes together with string").click();
    expect(root().classList.contains("string-mode")).toBe(true);
    expect($(".hint")!.textContent).toBe("Click a note, then another, to tie them with string · Esc to stop");
    noteEl("a")!.querySelector(".catcher")!.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: 150, clientY: 50 }));
    expect(noteEl("a")!.querySelector(".catcher")!.classList.contains("from")).toBe(true);
    expect($(".hint")!.textContent).toBe("Now click the note to tie it to · Esc to stop");
    // The live string runs from the note's anchor to the pointer.
    expect($(".thread.live")!.getAttribute("d")).toMatch(/^M 120 3 Q .* 150 50$/);
    pointer(root(), "pointermove", { clientX: 300, clientY: 200 });
    expect($(".thread.live")!.getAttribute("d")).toMatch(/ 300 200$/);
    const before = loads();
    noteEl("b")!.querySelector(".catcher")!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await settle();
    expect(program.of("add_link").map((call) => call.args)).toEqual([{ boardId: BOARD, a: "a", b: "b" }]);
    expect(program.of("haptic")).toHaveLength(1);
    expect(loads()).toBe(before + 1);
    expect($(".thread.live")).toBeNull();
  });

  it("ties nothing when the same note is clicked twice, and Escape leaves string mode", async () => {
    await mount(two());
    tool("Tie notes together with string").click();
    const catcher = noteEl("a")!.querySelector(".catcher")!;
    catcher.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    catcher.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await settle();
    expect(program.of("add_link")).toEqual([]);
    pointer(catcher, "pointerdown");
    expect(program.of("begin_drag")).toEqual([]);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(root().classList.contains("string-mode")).toBe(false);
    expect($(".catcher")).toBeNull();
  });

  it("draws a string only while both notes are shown, an unknown colour in red", async () => {
    await mount({ ...two(), links: [link("a", "b", "green"), link("a", "gone", "blue")] });
    const threads = host.querySelectorAll(".thread");
    expect(threads).toHaveLength(1);
    expect(threads[0].getAttribute("stroke")).toBe("#C62828");
    expect(threads[0].getAttribute("d")).toBe("M 120 3 Q 320 69 520 3");
  });

  it.each([
    ["Blue yarn", "set_link_color", { id: "L-a-b", color: "blue" }],
    ["Cut String", "delete_link", { id: "L-a-b" }],
  ])("recolours and cuts from the string's menu: %s", async (item, cmd, args) => {
    await mount({ ...two(), links: [link("a", "b", "black")] });
    const menu = choose(item);
    $(".thread")!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await settle();
    expect(menu.shown.map((entry) => [entry.text, entry.checked])).toEqual([
      ["Red yarn", false],
      ["Blue yarn", false],
      ["Black yarn", true],
      [undefined, undefined],
      ["Cut String", undefined],
    ]);
    expect(program.of(cmd).map((call) => call.args)).toEqual([args]);
  });
});

describe("resizing the board", () => {
  it("sends one resize at a time and, when it returns, the newest size asked for", async () => {
    await mount({ board: makeBoard({ w: 640, h: 440 }) });
    const answers: ReturnType<typeof deferred<Board>>[] = [];
    program.on("resize_board", () => {
      answers.push(deferred<Board>());
      return answers[answers.length - 1].promise;
    });
    const corner = $(".board-corner")!;
    pointer(corner, "pointerdown", { screenX: 500, screenY: 400 });
    pointer(corner, "pointermove", { screenX: 510, screenY: 400 });
    pointer(corner, "pointermove", { screenX: 520, screenY: 400 });
    pointer(corner, "pointermove", { screenX: 560, screenY: 430, altKey: true });
    pointer(corner, "pointerup", { screenX: 560, screenY: 430 });
    expect(program.of("resize_board").map((call) => call.args)).toEqual([{ id: BOARD, w: 650, h: 440, proportional: true }]);
    answers[0].resolve(makeBoard({ w: 650, h: 440 }));
    await settle();
    expect(program.of("resize_board").map((call) => call.args)).toEqual([
      { id: BOARD, w: 650, h: 440, proportional: true },
      { id: BOARD, w: 700, h: 470, proportional: false },
    ]);
    answers[1].resolve(makeBoard({ w: 700, h: 470, zoom: 1.1 }));
    await settle();
    expect($(".content")!.style.transform).toBe("scale(1.1)");
    pointer(corner, "pointermove", { screenX: 900, screenY: 900 });
    expect(program.of("resize_board")).toHaveLength(2);
  });
});

describe("folding", () => {
  it("fades the board for 200 ms, folds it once and shows the strip", async () => {
    await mount({ notes: [pinned("a")] });
    tool("Tie notes together with string").click();
    tool("Collapse into a strip with just the name").click();
    expect(root().classList.contains("folding")).toBe(true);
    expect(root().classList.contains("string-mode")).toBe(false);
    tool("Collapse into a strip with just the name").click();
    await later(199);
    expect(program.of("set_board_collapsed")).toEqual([]);
    await later(1);
    expect(program.of("set_board_collapsed").map((call) => call.args)).toEqual([{ id: BOARD, collapsed: true }]);
    expect(root().classList.contains("folding")).toBe(false);
    expect(root().classList.contains("collapsed")).toBe(true);
    expect(root().style.getPropertyValue("--frame")).toBe("6px");
    expect(noteEl("a")).toBeNull();
    expect([...host.querySelectorAll(".tools button")].map((b) => b.getAttribute("title"))).toEqual(["Open the board", "More"]);
    expect(root().getAttribute("title")).toBe("Double-click to open the board");
  });

  it("unfolds from the strip and grows the notes back for 620 ms", async () => {
    await mount({ board: makeBoard({ collapsed: true }), notes: [pinned("a")] });
    tool("Open the board").click();
    await settle();
    expect(program.of("set_board_collapsed").map((call) => call.args)).toEqual([{ id: BOARD, collapsed: false }]);
    expect(root().classList.contains("unfolding")).toBe(true);
    expect(noteEl("a")).not.toBeNull();
    await later(619);
    expect(root().classList.contains("unfolding")).toBe(true);
    await later(1);
    expect(root().classList.contains("unfolding")).toBe(false);
  });

  it("folds at once when the user prefers reduced motion", async () => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: query === "(prefers-reduced-motion: reduce)" }));
    try {
      await mount();
      tool("Collapse into a strip with just the name").click();
      await later(0);
      expect(program.of("set_board_collapsed")).toHaveLength(1);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("leaves the folding state when folding fails", async () => {
    await mount();
    program.on("set_board_collapsed", () => Promise.reject("board b-1 not found"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    tool("Collapse into a strip with just the name").click();
    await later(200);
    expect(root().classList.contains("folding")).toBe(false);
    expect(root().classList.contains("collapsed")).toBe(false);
  });
});

describe("renaming", () => {
  it.each([
    ["stores the trimmed name on Enter", "  Trip  ", "Enter", [{ id: BOARD, patch: { name: "Trip" } }]],
    ["drops the change on Escape", "Trip", "Escape", []],
    ["keeps a blank name from being stored", "   ", "Enter", []],
    ["sends nothing for the same name", " Plans ", "Enter", []],
  ])("%s", async (_name, typed, key, saved) => {
    await mount();
    $(".tag")!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    const field = $<HTMLInputElement>(".tag-input")!;
    expect(field.value).toBe("Plans");
    expect(document.activeElement).toBe(field);
    field.value = typed;
    field.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
    field.dispatchEvent(new FocusEvent("blur"));
    await settle();
    expect(program.of("update_board").map((call) => call.args)).toEqual(saved);
    expect($(".tag-input")).toBeNull();
    if (saved.length > 0) expect($(".tag-name")!.textContent).toBe("Trip");
  });
});

describe("events", () => {
  it("reloads on a pin to this board, then raises the note and marks it just pinned for 700 ms", async () => {
    await mount({ notes: [pinned("a"), pinned("b")] });
    stored.notes = [pinned("c"), pinned("a"), pinned("b")];
    const before = loads();
    program.emit("note-pinned", { boardId: "other", noteId: "b" });
    program.emit("note-pinned", { boardId: BOARD, noteId: "a" });
    await settle();
    expect(loads()).toBe(before + 1);
    expect(zOf("a")).toBeGreaterThan(Math.max(zOf("b"), zOf("c")));
    const sheet = () => noteEl("a")!.querySelector(".sheet")!;
    expect(sheet().classList.contains("pinned")).toBe(true);
    await later(700);
    expect(sheet().classList.contains("pinned")).toBe(false);
    // The mark has worn off, so pinning it again marks it again.
    program.emit("note-pinned", { boardId: BOARD, noteId: "a" });
    await settle();
    expect(sheet().classList.contains("pinned")).toBe(true);
  });

  it("keeps a leaving note drawn, with its strings, for 560 ms after a load dropped it", async () => {
    await mount({ notes: [pinned("a"), pinned("b", { x: 400 })], links: [link("a", "b")] });
    program.emit("note-leaving", { noteId: "a", kind: "crumple" });
    stored.notes = [pinned("b", { x: 400 })];
    program.emit("data-changed", null);
    await settle();
    expect(noteEl("a")).not.toBeNull();
    expect(host.querySelectorAll(".thread")).toHaveLength(1);
    await later(560);
    expect(noteEl("a")).toBeNull();
    expect(host.querySelectorAll(".thread")).toHaveLength(0);
  });

  it("shows the drop target while a note hovers over this board, leaving the words to the note", async () => {
    await mount();
    program.emit("board-hover", { boardId: BOARD, noteId: "n" });
    expect(root().classList.contains("drop-target")).toBe(true);
    expect(root().textContent).not.toContain("Let go");
    program.emit("board-hover", { boardId: null, noteId: "n" });
    expect(root().classList.contains("drop-target")).toBe(false);
  });

  it("takes changes of its board and of its notes, but not of the note being dragged", async () => {
    await mount({ notes: [pinned("a"), pinned("b")] });
    program.emit("board-changed", makeBoard({ id: "other", name: "Other" }));
    program.emit("board-changed", makeBoard({ name: "Renamed", surface: "chalkboard" }));
    expect($(".tag-name")!.textContent).toBe("Renamed");
    expect(root().classList.contains("chalkboard")).toBe(true);
    pointer(noteEl("a")!.querySelector(".glue")!, "pointerdown", { clientX: 110, clientY: 110 });
    program.emit("note-changed", pinned("a", { shape: "wide" }));
    program.emit("note-changed", pinned("b", { shape: "wide" }));
    program.emit("note-changed", pinned("z", { shape: "wide" }));
    expect(noteEl("a")!.style.width).toBe("240px");
    expect(noteEl("b")!.style.width).toBe("336px");
    expect(noteEl("z")).toBeNull();
  });

  it("stops listening when the page goes away", async () => {
    await mount();
    expect(program.listening("note-pinned")).toBe(1);
    dispose!();
    dispose = null;
    expect(program.listening("note-pinned")).toBe(0);
    expect(program.listening("data-changed")).toBe(0);
  });
});
