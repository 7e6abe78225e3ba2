import { describe, expect, it } from "vitest";
import {
  allNotes,
  anchorOf,
  drawingOrder,
  drawnStrings,
  foldOriginOf,
  orderAfterLoad,
  raise,
  resizeTarget,
  sagOf,
  stringPath,
  tearsOff,
  toBoardUnits,
  yarnHex,
  zoomOf,
} from "../assets/board/layout";
import type { Link } from "../assets/records";
import { makeNote } from "./support/fakeProgram";

const note = (id: string, fields = {}) => makeNote({ id, ...fields });
const ids = (list: { id: string }[]) => list.map((n) => n.id);
const link = (a: string, b: string, color = "red"): Link => ({ id: `${a}-${b}`, boardId: "b", a, b, color, createdAt: 1 });

describe("the stacking order", () => {
  it.each([
    ["first load: the notes in the order given", [], ["a", "b", "c"], [], ["a", "b", "c"]],
    ["keeps its order and puts new notes on top", ["c", "a", "b"], ["a", "b", "c", "d"], [], ["c", "a", "b", "d"]],
    ["drops notes gone from the board", ["c", "a", "b"], ["a", "b"], [], ["a", "b"]],
    ["keeps a note that is leaving in its place", ["c", "a", "b"], ["a", "b"], ["c"], ["c", "a", "b"]],
    ["new notes follow the load's order, not the leaving ones", ["x"], ["b", "a"], ["x"], ["x", "b", "a"]],
  ])("%s", (_name, previous, loaded, leaving, expected) => {
    expect(orderAfterLoad(previous, loaded.map((id) => note(id)), leaving.map((id) => note(id)))).toEqual(expected);
  });

  it("draws notes bottom first, unknown ones under all others", () => {
    const notes = [note("a"), note("b"), note("c"), note("d")];
    expect(ids(drawingOrder(notes, ["c", "a", "b"]))).toEqual(["d", "c", "a", "b"]);
    expect(ids(drawingOrder(notes, raise(["c", "a", "b"], "c")))).toEqual(["d", "a", "b", "c"]);
  });

  it("draws a leaving note a reload dropped, but only once", () => {
    const stored = note("a", { x: 1 });
    const copy = note("a", { x: 99 });
    expect(allNotes([stored, note("b")], [copy, note("gone")]).map((n) => [n.id, n.x])).toEqual([
      ["a", 1],
      ["b", 100],
      ["gone", 100],
    ]);
  });
});

describe("board units", () => {
  it.each([
    [2, { x: 300, y: 200 }, { x: 150, y: 100 }],
    [1, { x: 300, y: 200 }, { x: 300, y: 200 }],
    [0.5, { x: 30, y: 20 }, { x: 60, y: 40 }],
  ])("zoom %s: client %o is %o", (zoom, client, expected) => {
    expect(toBoardUnits(client.x, client.y, zoom)).toEqual(expected);
  });

  it.each([
    [{ zoom: 1.5 }, 1.5],
    [{ zoom: 0 }, 1],
    [{ zoom: Number.NaN }, 1],
    [null, 1],
  ])("the zoom of %o is %s", (board, zoom) => {
    expect(zoomOf(board as { zoom: number } | null)).toBe(zoom);
  });

  it("puts the fold origin 44, 30 window pixels from the corner, relative to the note", () => {
    expect(foldOriginOf({ x: 100, y: 50 }, 2)).toEqual({ x: 22 - 100, y: 15 - 50 });
  });
});

describe("strings", () => {
  it.each([
    ["square, scale 1", { shape: "square", scale: 1 }, { x: 120 + 10, y: 23 }],
    ["wide, scale 0.5", { shape: "wide", scale: 0.5 }, { x: 84 + 10, y: 23 }],
    ["folded tall note", { shape: "tall", scale: 2, collapsed: true }, { x: 40 + 10, y: 23 }],
    ["unknown shape as square", { shape: "round", scale: 1 }, { x: 130, y: 23 }],
  ])("anchors at the top centre, 3 down: %s", (_name, fields, expected) => {
    expect(anchorOf(note("n", fields), { x: 10, y: 20 })).toEqual(expected);
  });

  it.each([
    [{ x: 0, y: 0 }, { x: 0, y: 0 }, 14],
    [{ x: 0, y: 0 }, { x: 300, y: 400 }, 14 + 0.13 * 500],
    [{ x: 0, y: 0 }, { x: 1000, y: 0 }, 80],
  ])("sags with distance, at most 80: %o to %o", (a, b, sag) => {
    expect(sagOf(a, b)).toBeCloseTo(sag, 10);
  });

  it("hangs a quadratic curve from the midpoint moved down by the sag", () => {
    expect(stringPath({ x: 0, y: 0 }, { x: 300, y: 400 })).toBe(`M 0 0 Q 150 ${200 + 14 + 65} 300 400`);
  });

  it.each([
    ["red", "#C62828"],
    ["blue", "#1E50A8"],
    ["black", "#222222"],
    ["green", "#C62828"],
    ['red" onclick="alert(1)', "#C62828"],
    ["", "#C62828"],
  ])("yarn %j draws %s", (color, hex) => {
    expect(yarnHex(color)).toBe(hex);
  });

  it("draws a string only while both its notes are shown, following a dragged note", () => {
    const a = note("a", { x: 0, y: 0 });
    const b = note("b", { x: 400, y: 0 });
    const drawn = drawnStrings([link("a", "b", "blue"), link("a", "gone"), link("b", "a", "green")], [a, b], (n) =>
      n.id === "b" ? { x: 500, y: 100 } : n,
    );
    expect(drawn.map((d) => [d.link.id, d.hex])).toEqual([
      ["a-b", "#1E50A8"],
      ["b-a", "#C62828"],
    ]);
    expect(drawn[0].path).toBe(stringPath({ x: 120, y: 3 }, { x: 620, y: 103 }));
  });
});

describe("dragging a note out", () => {
  it.each([
    [-4, 100, false],
    [-4.5, 100, true],
    [100, -4, false],
    [100, -5, true],
    [804, 100, false],
    [804.5, 100, true],
    [100, 604, false],
    [100, 605, true],
    [0, 0, false],
  ])("at client (%s, %s) of an 800 x 600 window tears off: %s", (x, y, torn) => {
    expect(tearsOff(x, y, 800, 600)).toBe(torn);
  });
});

describe("resizing", () => {
  it.each([
    [{ screenX: 500, screenY: 400, w: 640, h: 440 }, [660, 380], { w: 800, h: 420 }],
    [{ screenX: 500, screenY: 400, w: 640, h: 440 }, [500, 400], { w: 640, h: 440 }],
    [{ screenX: 500, screenY: 400, w: 640, h: 440 }, [100, 100], { w: 240, h: 140 }],
  ])("from %o to the pointer at %o asks for %o", (start, [x, y], size) => {
    expect(resizeTarget(start, x, y)).toEqual(size);
  });
});
