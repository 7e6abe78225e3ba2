import { describe, expect, it } from "vitest";
import {
  DoodleGesture,
  addPoint,
  hitStroke,
  parseDoodle,
  serializeDoodle,
  strokeOutline,
  strokePressure,
  type Stroke,
} from "../assets/doodle/doodle";

const good = { c: "#3A3A3A", w: 2.4, p: [[10, 20, 0.8]] };

describe("parseDoodle", () => {
  it.each([
    ["nothing", undefined, []],
    ["the empty text", "", []],
    ["blank text", "  ", []],
    ["text that is not JSON", "[{", []],
    ["an object", "{}", []],
    ["an empty array", "[]", []],
    ["a stroke", JSON.stringify([good]), [good]],
    ["a stroke without points", JSON.stringify([{ c: "#000", w: 2, p: [] }]), []],
    ["a stroke whose points are not an array", JSON.stringify([{ c: "#000", w: 2, p: {} }]), []],
    ["elements that are not strokes", JSON.stringify([1, "x", null, [good], good]), [good]],
  ])("of %s", (_name, text, strokes) => {
    expect(parseDoodle(text)).toEqual(strokes);
  });

  it.each([
    ["a point with a text coordinate", { ...good, p: [[1, 2, 0.5], ["3", 4, 0.5]] }],
    ["a point with null", { ...good, p: [[1, null, 0.5]] }],
    ["a point without pressure", { ...good, p: [[1, 2]] }],
    ["a point that is not an array", { ...good, p: [{ x: 1, y: 2 }] }],
    ["a width that is not a number", { ...good, w: "wide" }],
    ["a missing width", { c: "#000", p: good.p }],
    ["a colour that is not text", { ...good, c: 5 }],
    ["a huge exponent read as infinity", '{"c":"#000","w":2,"p":[[1e400,2,0.5]]}'],
  ])("skips a stroke with %s, keeping the others", (_name, bad) => {
    const badText = typeof bad === "string" ? bad : JSON.stringify(bad);
    const strokes = parseDoodle(`[${JSON.stringify(good)},${badText}]`);
    expect(strokes).toEqual([good]);
    expect(strokes.map(strokeOutline).join(" ")).not.toMatch(/NaN|Infinity/);
  });
});

describe("serializeDoodle", () => {
  it("writes nothing for no strokes", () => {
    expect(serializeDoodle([])).toBe("");
  });

  it.each([
    [[12.34, 5.65, 0.456], [12.3, 5.7, 0.46]],
    [[1.05, -1.25, 0.125], [1.1, -1.2, 0.13]],
    [[-0.04, 0, 1.2], [0, 0, 1.2]],
    [[100, 200.949, 0.3], [100, 200.9, 0.3]],
  ])("rounds the point %j to %j", (point, stored) => {
    const text = serializeDoodle([{ c: "#1C1C1C", w: 2.4, p: [point as [number, number, number]] }]);
    expect(text).toBe(JSON.stringify([{ c: "#1C1C1C", w: 2.4, p: [stored] }]));
  });

  it("keeps colour and width as they are and the keys in order", () => {
    const text = serializeDoodle([{ c: "rgb(1,2,3)", w: 1.4142, p: [[1, 2, 0.5]] }]);
    expect(text).toBe('[{"c":"rgb(1,2,3)","w":1.4142,"p":[[1,2,0.5]]}]');
  });

  it("writes back only the valid strokes of a stored drawing", () => {
    const stored = JSON.stringify([good, { c: "#000", w: 2, p: [] }, { ...good, p: [[NaN, 1, 1]] }]);
    expect(serializeDoodle(parseDoodle(stored))).toBe(JSON.stringify([good]));
  });
});

describe("strokePressure", () => {
  it.each([
    ["a pen at 0.2", 0.2, 0, null, 0.48],
    ["a pen at 1", 1, 5, null, 1.2],
    ["a mouse at rest", 0.5, 0, null, 1],
    ["a mouse at 1 px/ms", 0.5, 1, null, 0.75],
    ["a fast mouse", 0.5, 10, null, 0.35],
    ["a released button", 0, 2, null, 0.4],
    ["no pressure reported", NaN, 0, null, 1],
    ["a pen smoothed", 1, 0, 0.5, 0.71],
    ["a mouse smoothed", 0.5, 0, 0.35, 0.545],
  ])("%s", (_name, pointer, speed, previous, pressure) => {
    expect(strokePressure(pointer, speed, previous)).toBeCloseTo(pressure, 10);
  });

  it("keeps a mouse's raw pressure between 0.35 and 1", () => {
    for (const speed of [0, 0.1, 0.5, 1, 2, 3, 100]) {
      const p = strokePressure(0.5, speed, null);
      expect(p).toBeGreaterThanOrEqual(0.35);
      expect(p).toBeLessThanOrEqual(1);
    }
    expect(strokePressure(0.5, 2, null)).toBeLessThan(strokePressure(0.5, 1, null));
  });
});

describe("addPoint", () => {
  it.each([
    [0.79, 0, false],
    [0.8, 0, true],
    [0.5, 0.7, true],
    [0.5, 0.5, false],
  ])("a point %d, %d away from the last is added: %s", (dx, dy, added) => {
    const stroke: Stroke = { c: "#000", w: 2, p: [[10, 10, 1]] };
    expect(addPoint(stroke, 10 + dx, 10 + dy, 1)).toBe(added);
    expect(stroke.p).toHaveLength(added ? 2 : 1);
  });

  it("adds the first point of an empty stroke", () => {
    const stroke: Stroke = { c: "#000", w: 2, p: [] };
    expect(addPoint(stroke, 0, 0, 1)).toBe(true);
  });
});

describe("strokeOutline", () => {
  it.each([
    ["no points", { c: "#000", w: 2, p: [] }, ""],
    ["a dot of half the width", { c: "#000", w: 5, p: [[10, 20, 0.3]] }, "M 7.5 20 a 2.5 2.5 0 1 0 5 0 a 2.5 2.5 0 1 0 -5 0 Z"],
    ["a dot of a fine pen", { c: "#000", w: 1, p: [[10, 20, 1]] }, "M 9.4 20 a 0.6 0.6 0 1 0 1.2 0 a 0.6 0.6 0 1 0 -1.2 0 Z"],
    [
      // Each end is a third tapered: u = 2/2 x 1 x (0.55 + 0.45/3) x 1.25 = 0.875.
      "a two-point bar with rounded ends",
      { c: "#000", w: 2, p: [[0, 0, 1], [10, 0, 1]] },
      "M 0 0.88 L 10 0.88 A 0.88 0.88 0 0 1 10 -0.88 L 0 -0.88 A 0.88 0.88 0 0 1 0 0.88 Z",
    ],
    [
      "a three-point stroke with one curve on each edge (middle tapered by two thirds)",
      { c: "#000", w: 2, p: [[0, 0, 1], [10, 0, 1], [20, 0, 1]] },
      "M 0 0.88 Q 10 1.06 15 0.97 L 20 0.88 A 0.88 0.88 0 0 1 20 -0.88 Q 10 -1.06 5 -0.97 L 0 -0.88 A 0.88 0.88 0 0 1 0 0.88 Z",
    ],
    [
      "a repeated point (no direction)",
      { c: "#000", w: 2, p: [[5, 5, 1], [5, 5, 1]] },
      "M 5 5 L 5 5 A 0.88 0.88 0 0 1 5 5 L 5 5 A 0.88 0.88 0 0 1 5 5 Z",
    ],
  ])("of %s", (_name, stroke, path) => {
    expect(strokeOutline(stroke as Stroke)).toBe(path);
  });

  it("never draws thinner than 0.35 on each side", () => {
    const path = strokeOutline({ c: "#000", w: 0.1, p: [[0, 0, 0.3], [10, 0, 0.3]] });
    expect(path.startsWith("M 0 0.35 ")).toBe(true);
  });

  it("is full width in the middle of a long stroke and tapers over three points at each end", () => {
    const p = Array.from({ length: 9 }, (_, i) => [i * 10, 0, 1] as [number, number, number]);
    const path = strokeOutline({ c: "#000", w: 4, p });
    const lefts = [...path.matchAll(/(?:M|Q|L) (?:[-\d.]+ [-\d.]+ )?([-\d.]+) ([-\d.]+)/g)];
    expect(path.startsWith("M 0 1.75 ")).toBe(true); // (0.55 + 0.45/3) x 2.5
    expect(path).toContain("Q 20 2.5 ");
    expect(path).toContain("Q 40 2.5 ");
    expect(lefts.length).toBeGreaterThan(4);
  });
});

describe("hitStroke", () => {
  const stroke: Stroke = { c: "#000", w: 4, p: [[0, 0, 1], [10, 0, 1]] };
  it.each([
    [10, 6, undefined, true],
    [10, 6.01, undefined, false],
    [10, 7, 5, true],
    [5, 6, undefined, false],
    [0, 0, 0, true],
  ])("(%d, %d) with reach %s hits: %s", (x, y, reach, hit) => {
    expect(hitStroke(stroke, x, y, reach)).toBe(hit);
  });
});

describe("DoodleGesture", () => {
  const a: Stroke = { c: "#111", w: 2, p: [[10, 10, 1]] };
  const b: Stroke = { c: "#222", w: 2, p: [[50, 50, 1]] };
  const pen = { eraser: false, ink: "#1F3FA8", penWidth: 1.4 };
  const rubber = { eraser: true, ink: "#000", penWidth: 2 };

  it("commits a click without moving as a dot, after the old strokes", () => {
    const g = new DoodleGesture([a], pen);
    g.down({ x: 3, y: 4, pressure: 0.5, time: 0 });
    expect(g.up()).toEqual([a, { c: "#1F3FA8", w: 1.4, p: [[3, 4, 1]] }]);
  });

  it("measures speed from the last accepted point", () => {
    const g = new DoodleGesture([], pen);
    g.down({ x: 0, y: 0, pressure: 0.5, time: 0 });
    expect(g.move({ x: 0.5, y: 0, pressure: 0.5, time: 5 })).toBe(false);
    expect(g.move({ x: 10, y: 0, pressure: 0.5, time: 10 })).toBe(true);
    const [, second] = g.up()![0].p;
    // 10 px in 10 ms from the first point: raw 0.75, smoothed with 1.
    expect(second[2]).toBeCloseTo(0.7 * 1 + 0.3 * 0.75, 10);
  });

  it("never divides by less than one millisecond", () => {
    const g = new DoodleGesture([], pen);
    g.down({ x: 0, y: 0, pressure: 0.5, time: 100 });
    g.move({ x: 2, y: 0, pressure: 0.5, time: 100 });
    expect(g.up()![0].p[1][2]).toBeCloseTo(0.7 + 0.3 * (1.1 - 0.7), 10);
  });

  it("commits nothing for erasing over empty paper", () => {
    const g = new DoodleGesture([a, b], rubber);
    g.down({ x: 100, y: 100, pressure: 0, time: 0 });
    g.move({ x: 120, y: 100, pressure: 0, time: 5 });
    expect(g.shown).toEqual([a, b]);
    expect(g.up()).toBeNull();
  });

  it("erases two strokes in one drag and commits once", () => {
    const g = new DoodleGesture([a, b], rubber);
    g.down({ x: 10, y: 15, pressure: 0, time: 0 });
    expect(g.shown).toEqual([b]);
    expect(g.move({ x: 30, y: 30, pressure: 0, time: 5 })).toBe(false);
    expect(g.move({ x: 50, y: 44, pressure: 0, time: 9 })).toBe(true);
    expect(g.up()).toEqual([]);
    expect(g.up()).toBeNull();
  });

  it("ignores moves after the release", () => {
    const g = new DoodleGesture([], pen);
    g.down({ x: 0, y: 0, pressure: 0.5, time: 0 });
    g.up();
    expect(g.move({ x: 10, y: 0, pressure: 0.5, time: 10 })).toBe(false);
  });
});
