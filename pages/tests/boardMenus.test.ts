import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { EMOJIS, emojiEntries, moreEntries, surfaceEntries, type BoardMenuHandlers } from "../assets/board/menus";
import { resolveMenu, type MenuEntry } from "../assets/notepaper/menus";
import type { Board, BoardPatch, DesktopItem } from "../assets/records";
import { FakeProgram } from "./support/fakeProgram";

const desk = (n: number, active: boolean): DesktopItem => ({
  key: { display: "x11", uuid: `d-${n}`, index: n, kind: "desktop", label: `Desktop ${n}` },
  label: `Desktop ${n}`,
  active,
});

const makeBoard = (fields: Partial<Board> = {}) =>
  ({ id: "b-1", surface: "cork", layer: "wallpaper", placement: "desktop", desktop: desk(1, true).key, collapsed: false, ...fields }) as Board;

let program: FakeProgram;
let log: string[];
let patches: BoardPatch[];

function handlers(): BoardMenuHandlers {
  return {
    patch: (p) => patches.push(p),
    run: (act) => void act(),
    unfold: () => log.push("unfold"),
    fold: () => log.push("fold"),
    rename: () => log.push("rename"),
    newNote: () => log.push("newNote"),
    toggleStringMode: () => log.push("strings"),
  };
}

const texts = (entries: MenuEntry[]) => entries.map((entry) => (entry.separator ? "—" : entry.text));
const find = (entries: MenuEntry[], text: string) => entries.find((entry) => entry.text === text)!;

beforeEach(() => {
  program = new FakeProgram().on("list_desktops", () => [desk(1, true), desk(2, false)]).on("delete_board", () => null);
  log = [];
  patches = [];
});
afterEach(() => program.stop());

describe("the More menu", () => {
  it.each([
    ["an open board", false, ["New Note on Board", "Tie Notes with String", "Rename…", "Tidy Up", "Collapse Board"]],
    ["a folded board", true, ["Expand Board", "Rename…"]],
  ])("lists its items for %s", async (_name, collapsed, middle) => {
    const entries = await resolveMenu(moreEntries(makeBoard({ collapsed }), handlers()));
    expect(texts(entries)).toEqual([
      "Open Dashboard",
      "—",
      ...middle,
      "—",
      "Keep in Front of Other Windows",
      "Show on Every Desktop",
      "Move to Desktop",
      "Hide Board (keep in Dashboard)",
      "—",
      "Delete Board",
    ]);
  });

  it.each([
    ["Keep in Front of Other Windows", { layer: "wallpaper" }, false, { layer: "top" }],
    ["Keep in Front of Other Windows", { layer: "top" }, true, { layer: "wallpaper" }],
    ["Show on Every Desktop", { placement: "desktop" }, false, { placement: "all" }],
    ["Show on Every Desktop", { placement: "all" }, true, { placement: "desktop" }],
    ["Hide Board (keep in Dashboard)", {}, undefined, { placement: "hidden" }],
  ] as const)("%s on %o (checked %s) patches %o", async (text, fields, checked, patch) => {
    const entries = await resolveMenu(moreEntries(makeBoard(fields as Partial<Board>), handlers()));
    const entry = find(entries, text);
    expect(entry.checked).toBe(checked);
    entry.action!();
    expect(patches).toEqual([patch]);
  });

  it("moves the board to another desktop, its own checked and shut", async () => {
    program.on("move_board_to_desktop", () => null);
    const entries = await resolveMenu(moreEntries(makeBoard(), handlers()));
    const move = find(entries, "Move to Desktop");
    expect(move.enabled).toBe(true);
    const items = move.items as MenuEntry[];
    expect(items.map((entry) => [entry.text, entry.checked, entry.enabled])).toEqual([
      ["Desktop 1  (this one)", true, false],
      ["Desktop 2", false, true],
    ]);
    items[1].action!();
    expect(program.of("move_board_to_desktop").map((call) => call.args)).toEqual([{ id: "b-1", desktop: desk(2, false).key }]);
  });

  it("shuts the desktop submenu with fewer than two desktops", async () => {
    program.on("list_desktops", () => [desk(1, true)]);
    const entries = await resolveMenu(moreEntries(makeBoard(), handlers()));
    expect(find(entries, "Move to Desktop").enabled).toBe(false);
  });

  it("deletes the board with or without its notes, asking nothing", async () => {
    const entries = await resolveMenu(moreEntries(makeBoard(), handlers()));
    const items = find(entries, "Delete Board").items as MenuEntry[];
    expect(texts(items)).toEqual(["Delete Board, Keep Its Notes on the Desktop", "Delete Board and Move Its Notes to Trash"]);
    items[0].action!();
    items[1].action!();
    expect(program.of("delete_board").map((call) => call.args)).toEqual([
      { id: "b-1", keepNotes: true },
      { id: "b-1", keepNotes: false },
    ]);
  });
});

it("offers the three surfaces, the board's checked", () => {
  const entries = surfaceEntries(makeBoard({ surface: "chalkboard" }), (p) => patches.push(p));
  expect(entries.map((entry) => [entry.text, entry.checked])).toEqual([
    ["Corkboard", false],
    ["Whiteboard", false],
    ["Chalkboard", true],
  ]);
  entries[1].action!();
  expect(patches).toEqual([{ surface: "whiteboard" }]);
});

it("offers twenty emoji in their order", () => {
  const entries = emojiEntries((p) => patches.push(p));
  expect(entries).toHaveLength(20);
  expect(entries.map((entry) => entry.text)).toEqual([...EMOJIS]);
  expect(EMOJIS.slice(0, 3)).toEqual(["📌", "🕵️", "🗒️"]);
  entries[19].action!();
  expect(patches).toEqual([{ emoji: "💰" }]);
});
