import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  desktopCheckItems,
  describeMenu,
  noteMenuEntries,
  popupMenu,
  resolveMenu,
  type MenuEntry,
  type NoteMenuHandlers,
  type NoteMode,
} from "../assets/notepaper/menus";
import { setCanvasFactory, swatchIcon, type SwatchCanvas } from "../assets/notepaper/swatches";
import type { BoardListItem, DesktopItem, Note, NotePatch } from "../assets/records";
import { FakeProgram, makeNote } from "./support/fakeProgram";

const desk = (n: number, active: boolean): DesktopItem => ({
  key: { display: "x11", uuid: `d-${n}`, index: n, kind: "desktop", label: `Desktop ${n}` },
  label: `Desktop ${n}`,
  active,
});
const DESKTOPS = [desk(1, true), desk(2, false)];

const board = (id: string, name: string, placement: "desktop" | "all" | "hidden" = "desktop"): BoardListItem =>
  ({ id, name, emoji: "📌", placement, location: "Desktop 1" }) as BoardListItem;

/** A canvas that records what is drawn and gives back a fixed picture. */
function fakeCanvas(log: string[]) {
  return (width: number, height: number): SwatchCanvas => ({
    getContext: () =>
      ({
        fillStyle: "",
        strokeStyle: "",
        lineWidth: 0,
        beginPath: () => log.push("beginPath"),
        roundRect: (...args: number[]) => log.push(`roundRect ${args.join(",")}`),
        arc: (x: number, y: number, r: number) => log.push(`arc ${x},${y},${r}`),
        fill(this: { fillStyle: string }) {
          log.push(`fill ${this.fillStyle}`);
        },
        stroke(this: { lineWidth: number; strokeStyle: string }) {
          log.push(`stroke ${this.lineWidth} ${this.strokeStyle}`);
        },
        getImageData: () => ({ data: new Uint8ClampedArray(width * height * 4).fill(7) }),
      }) as never,
  });
}

let program: FakeProgram;
let drawn: string[];

beforeEach(() => {
  program = new FakeProgram().on("list_desktops", () => DESKTOPS).on("list_boards", () => [board("b1", "Work"), board("b2", "Home")]);
  drawn = [];
  setCanvasFactory(fakeCanvas(drawn));
});
afterEach(() => {
  program.stop();
  setCanvasFactory(null);
});

function harness(note: Note, mode: NoteMode = "desktop") {
  const patches: NotePatch[] = [];
  const handled: string[] = [];
  const handlers: NoteMenuHandlers = {
    toggleFront: () => handled.push("toggleFront"),
    draw: () => handled.push("draw"),
    fold: () => handled.push("fold"),
    hide: () => handled.push("hide"),
    trash: () => handled.push("trash"),
    run: (act) => {
      handled.push("run");
      act().catch(() => {}); // the fake program knows none of these commands

    },
  };
  const menu = () => resolveMenu(noteMenuEntries(note, (p) => patches.push(p), handlers, mode));
  return { patches, handled, menu };
}

const texts = (entries: MenuEntry[]) => entries.map((e) => (e.separator ? "—" : e.text));
const find = (entries: MenuEntry[], text: string) => {
  const entry = entries.find((e) => e.text === text);
  if (!entry) throw new Error(`no entry ${text} in ${texts(entries).join(" | ")}`);
  return entry;
};
const sub = (entries: MenuEntry[], text: string) => find(entries, text).items as MenuEntry[];

describe("the note menu", () => {
  it.each<[string, Partial<Note>, NoteMode, string[]]>([
    [
      "a loose note on the desktop",
      {},
      "desktop",
      ["Open Dashboard", "—", "Paper colour", "Pen", "Ink", "Text size", "Shape & paper", "—", "Keep in Front of Other Windows",
        "Show on Every Desktop", "Pin to Board", "Move to Desktop", "—", "Draw on Note", "Fold Up", "Duplicate", "—",
        "Hide from Desktop (keep in Dashboard)", "Move to Trash"],
    ],
    [
      "a folded, hidden, pinned note on a board",
      { boardId: "b1", collapsed: true, hidden: true },
      "board",
      ["Open Dashboard", "—", "Paper colour", "Pen", "Ink", "Text size", "Shape & paper", "—", "Move to Another Board",
        "Take Off Board", "Move to Desktop", "—", "Draw on Note", "Unfold", "Duplicate", "—", "Put on This Desktop", "Move to Trash"],
    ],
    [
      "a note in the dashboard",
      {},
      "dashboard",
      ["Open Dashboard", "—", "Paper colour", "Pen", "Ink", "Text size", "Shape & paper", "—", "Pin to Board", "Move to Desktop",
        "—", "Draw on Note", "Fold Up", "Duplicate", "—", "Hide from Desktop (keep in Dashboard)", "Move to Trash"],
    ],
  ])("for %s holds the items in order", async (_name, fields, mode, expected) => {
    const entries = await harness(makeNote(fields), mode).menu();
    expect(texts(entries)).toEqual(expected);
  });

  it("opens the dashboard with the fixed accelerator text, without a page", async () => {
    const entries = await harness(makeNote()).menu();
    const open = find(entries, "Open Dashboard");
    expect(open.accelerator).toBe("Ctrl+Alt+D");
    open.action!();
    expect(program.of("open_dashboard")).toEqual([{ cmd: "open_dashboard", args: { page: null } }]);
  });

  it("ticks the note's colour and ink, and gives each a swatch", async () => {
    const entries = await harness(makeNote({ color: "sky", ink: "red" })).menu();
    const colours = sub(entries, "Paper colour");
    expect(texts(colours)).toEqual(["Canary", "Neon Pink", "Sky  ✓", "Mint", "Tangerine", "Lavender", "Kraft", "White"]);
    expect(colours.every((e) => e.icon?.width === 32 && e.checked === undefined)).toBe(true);
    const inks = sub(entries, "Ink");
    expect(texts(inks)).toEqual(["Black", "Graphite", "Pencil grey", "Ballpoint blue", "Navy", "Red  ✓", "Green", "Purple"]);
  });

  it("checks the pen, text size, shape and paper of the note", async () => {
    const entries = await harness(makeNote({ pen: "typewriter", textSize: "XL", shape: "tall", paper: "grid" })).menu();
    const pens = sub(entries, "Pen");
    expect(pens.map((e) => e.text)[0]).toBe("Handwriting  —  Caveat");
    expect(pens.filter((e) => e.checked).map((e) => e.text)).toEqual(["Typewriter  —  Special Elite"]);
    expect(sub(entries, "Text size").filter((e) => e.checked).map((e) => e.text)).toEqual(["Huge"]);
    const shapes = sub(entries, "Shape & paper");
    expect(texts(shapes)).toEqual(["Square", "Index card", "Tall strip", "—", "Plain paper", "Lined paper", "Grid paper"]);
    expect(shapes.filter((e) => e.checked).map((e) => e.text)).toEqual(["Tall strip", "Grid paper"]);
  });

  it.each<[string, Partial<Note>, string, NotePatch]>([
    ["the old pen's own ink follows the new pen", { pen: "handwriting", ink: "graphite" }, "Ballpoint  —  Nothing You Could Do", { pen: "ballpoint", ink: "blue" }],
    ["a hand-picked ink stays", { pen: "handwriting", ink: "red" }, "Ballpoint  —  Nothing You Could Do", { pen: "ballpoint" }],
    ["an unknown pen counts as handwriting", { pen: "quill", ink: "graphite" }, "Fountain pen  —  Homemade Apple", { pen: "fountain", ink: "navy" }],
  ])("changing the pen: %s", async (_name, fields, choice, expected) => {
    const { patches, menu } = harness(makeNote(fields));
    find(sub(await menu(), "Pen"), choice).action!();
    expect(patches).toEqual([expected]);
  });

  it.each<[string, string, NotePatch]>([
    ["Paper colour", "Mint", { color: "mint" }],
    ["Ink", "Navy", { ink: "navy" }],
    ["Text size", "Small", { textSize: "S" }],
    ["Shape & paper", "Index card", { shape: "wide" }],
    ["Shape & paper", "Lined paper", { paper: "lined" }],
  ])("%s › %s patches %o", async (submenu, choice, expected) => {
    const { patches, menu } = harness(makeNote());
    find(sub(await menu(), submenu), choice).action!();
    expect(patches).toEqual([expected]);
  });

  it.each<[string, Partial<Note>, boolean[]]>([
    ["a loose, visible note cannot move to the desktop it is on", {}, [false, true]],
    ["a hidden note can", { hidden: true }, [true, true]],
    ["a pinned note can", { boardId: "b1" }, [true, true]],
  ])("desktops: %s", async (_name, fields, enabled) => {
    const desktops = sub(await harness(makeNote(fields)).menu(), "Move to Desktop");
    expect(texts(desktops)).toEqual(["Desktop 1  (this one)", "Desktop 2"]);
    expect(desktops.map((e) => e.enabled !== false)).toEqual(enabled);
  });

  it("moves the note to the chosen desktop's key", async () => {
    const { handled, menu } = harness(makeNote());
    find(sub(await menu(), "Move to Desktop"), "Desktop 2").action!();
    expect(handled).toEqual(["run"]);
    expect(program.of("move_note_to_desktop")[0].args).toEqual({ id: makeNote().id, desktop: DESKTOPS[1].key });
  });

  it("lists the boards that are not hidden, checking the note's own", async () => {
    program.on("list_boards", () => [board("b1", "Work"), board("b2", "Attic", "hidden"), board("b3", "Home", "all")]);
    const { menu } = harness(makeNote({ boardId: "b3" }), "board");
    const boards = sub(await menu(), "Move to Another Board");
    expect(texts(boards)).toEqual(["📌 Work  (Desktop 1)", "📌 Home  (Desktop 1)"]);
    expect(boards.map((e) => e.checked)).toEqual([false, true]);
    boards[0].action!();
    expect(program.of("pin_note_to_board")[0].args).toEqual({ id: makeNote().id, boardId: "b1" });
  });

  it("says so when there is no board to pin to", async () => {
    program.on("list_boards", () => [board("b2", "Attic", "hidden")]);
    const boards = sub(await harness(makeNote()).menu(), "Pin to Board");
    expect(boards).toEqual([{ text: "No boards yet — make one in the Dashboard", enabled: false }]);
  });

  it.each<[string, Partial<Note>, string, string, Record<string, unknown> | string]>([
    ["keep in front", {}, "Keep in Front of Other Windows", "toggleFront", "toggleFront"],
    ["every desktop, when on one", {}, "Show on Every Desktop", "set_note_everywhere", { everywhere: true }],
    ["one desktop, when on every one", { placement: "all" }, "Show on Every Desktop", "set_note_everywhere", { everywhere: false }],
    ["take off board", { boardId: "b1" }, "Take Off Board", "take_note_off_board", {}],
    ["draw", {}, "Draw on Note", "draw", "draw"],
    ["fold", {}, "Fold Up", "fold", "fold"],
    ["unfold", { collapsed: true }, "Unfold", "fold", "fold"],
    ["duplicate", {}, "Duplicate", "duplicate_note", {}],
    ["hide", {}, "Hide from Desktop (keep in Dashboard)", "hide", "hide"],
    ["put back", { hidden: true }, "Put on This Desktop", "show_note", { here: true }],
    ["trash", {}, "Move to Trash", "trash", "trash"],
  ])("%s", async (_name, fields, text, what, expected) => {
    const note = makeNote(fields);
    const { handled, menu } = harness(note);
    find(await menu(), text).action!();
    if (typeof expected === "string") {
      expect(handled).toEqual([expected]);
    } else {
      // Commands that change the note go through the component, after its pending save.
      expect(handled).toEqual(["run"]);
      expect(program.of(what)).toEqual([{ cmd: what, args: { id: note.id, ...expected } }]);
    }
  });

  it("checks keep-in-front and every-desktop by the note", async () => {
    const entries = await harness(makeNote({ layer: "top", placement: "all" })).menu();
    expect(find(entries, "Keep in Front of Other Windows").checked).toBe(true);
    expect(find(entries, "Show on Every Desktop").checked).toBe(true);
    const plain = await harness(makeNote()).menu();
    expect(find(plain, "Keep in Front of Other Windows").checked).toBe(false);
    expect(find(plain, "Show on Every Desktop").checked).toBe(false);
  });
});

describe("desktop check items", () => {
  it.each<[string, { placement: "desktop" | "all" | "hidden"; desktop: DesktopItem["key"] | null }, boolean[]]>([
    ["checks and locks the record's own desktop", { placement: "desktop", desktop: { ...DESKTOPS[1].key, index: 9, label: "old name" } }, [false, true]],
    ["matches by display and uuid only", { placement: "desktop", desktop: { ...DESKTOPS[0].key, display: "other" } }, [false, false]],
    ["checks nothing for a record on every desktop", { placement: "all", desktop: DESKTOPS[0].key }, [false, false]],
    ["checks nothing for a record without a desktop", { placement: "desktop", desktop: null }, [false, false]],
  ])("%s", async (_name, record, checked) => {
    const chosen: unknown[] = [];
    const items = await desktopCheckItems(record, (key) => chosen.push(key));
    expect(texts(items)).toEqual(["Desktop 1  (this one)", "Desktop 2"]);
    expect(items.map((e) => e.checked)).toEqual(checked);
    expect(items.map((e) => e.enabled)).toEqual(checked.map((c) => !c));
    items[0].action!();
    expect(chosen).toEqual([DESKTOPS[0].key]);
  });
});

describe("popping up a menu", () => {
  const entries = (log: string[]): (MenuEntry | Promise<MenuEntry>)[] => [
    { text: "Open", accelerator: "Ctrl+O", action: () => log.push("open") },
    { separator: true },
    { text: "Later", items: Promise.resolve([{ text: "Deep", checked: true, action: () => log.push("deep") }]) },
    Promise.resolve({ text: "Off", enabled: false, action: () => log.push("off") }),
    { text: "Shut", enabled: false, items: [{ text: "Inside", action: () => log.push("inside") }] },
    { text: "Swatch", icon: { width: 1, height: 1, rgba: "AAAAAA==" }, action: () => log.push("swatch") },
  ];

  it("describes the items for the shell with ids of its own", async () => {
    const { items } = describeMenu(await resolveMenu(entries([])));
    expect(items).toEqual([
      { id: "1", text: "Open", accelerator: "Ctrl+O" },
      { separator: true },
      { text: "Later", items: [{ id: "2", text: "Deep", checked: true }] },
      { id: "3", text: "Off", enabled: false },
      { text: "Shut", enabled: false, items: [{ id: "4", text: "Inside" }] },
      { id: "5", text: "Swatch", icon: { width: 1, height: 1, rgba: "AAAAAA==" } },
    ]);
  });

  it.each([
    ["2", ["deep"]],
    ["5", ["swatch"]],
    [null, []],
    ["99", []],
  ])("runs the action of the item chosen (%j)", async (answer, ran) => {
    program.on("shell:popup_menu", () => answer);
    const log: string[] = [];
    await popupMenu(entries(log));
    expect(log).toEqual(ran);
    expect(program.of("shell:popup_menu")).toHaveLength(1);
  });

  it("does not open a menu that fails to build", async () => {
    program.on("list_desktops", () => Promise.reject("no desktops")).on("shell:popup_menu", () => null);
    await expect(popupMenu(noteMenuEntries(makeNote(), () => {}, {} as NoteMenuHandlers, "desktop"))).rejects.toBe("no desktops");
    expect(program.of("shell:popup_menu")).toEqual([]);
  });
});

describe("swatch icons", () => {
  it("draws a rounded square for paper and a dot for ink, each once", () => {
    const square = swatchIcon("#FDF38A", "square");
    expect(swatchIcon("#FDF38A", "square")).toBe(square);
    const round = swatchIcon("#1C1C1C", "round");
    expect(drawn).toEqual([
      "beginPath",
      "roundRect 4,4,24,24,3",
      "fill #FDF38A",
      "stroke 2 rgba(0, 0, 0, 0.25)",
      "beginPath",
      "arc 16,16,12",
      "fill #1C1C1C",
      "stroke 2 rgba(0, 0, 0, 0.25)",
    ]);
    expect(square).toMatchObject({ width: 32, height: 32 });
    expect(atob(round!.rgba)).toHaveLength(32 * 32 * 4);
    expect(atob(round!.rgba).charCodeAt(100)).toBe(7);
  });

  it("leaves the icon out where no canvas can be had", async () => {
    setCanvasFactory(() => null);
    const colours = sub(await harness(makeNote()).menu(), "Paper colour");
    expect(colours.every((e) => !e.icon)).toBe(true);
    const { items } = describeMenu(colours);
    expect(items[0]).toEqual({ id: "1", text: "Canary  ✓" });
  });
});

it("builds the note menu afresh each time it opens", async () => {
  program.on("shell:popup_menu", () => null);
  const spy = vi.fn(() => DESKTOPS);
  program.on("list_desktops", spy);
  const { menu } = harness(makeNote());
  await menu();
  await menu();
  expect(spy).toHaveBeenCalledTimes(2);
});
