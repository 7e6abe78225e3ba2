import { describe, expect, it } from "vitest";
import { INKS, PAPER_COLORS, PAPERS, PENS, PIN_COLORS, SHAPES, SURFACES, TEXT_SIZES, YARNS } from "../assets/catalog";
import {
  ageLevel,
  clampScale,
  cornerScale,
  fontPx,
  hashId,
  inkHex,
  lineHeightPx,
  paperHex,
  paperStyle,
  penOf,
  pinColorOf,
  shapeOf,
  shownScale,
  tiltOf,
  toolbarMode,
} from "../assets/look";

const keys = (table: readonly { key: string }[]) => table.map((e) => e.key);

describe("catalogues", () => {
  it.each([
    ["paper colours", PAPER_COLORS, ["canary", "pink", "sky", "mint", "tangerine", "lavender", "kraft", "white"]],
    ["inks", INKS, ["black", "graphite", "pencil", "blue", "navy", "red", "green", "purple"]],
    ["pens", PENS, ["handwriting", "sharpie", "ballpoint", "pencil", "fountain", "marker", "typewriter", "blockcaps", "clean"]],
    ["text sizes", TEXT_SIZES, ["S", "M", "L", "XL"]],
    ["papers", PAPERS, ["plain", "lined", "grid"]],
    ["shapes", SHAPES, ["square", "wide", "tall"]],
    ["surfaces", SURFACES, ["cork", "whiteboard", "chalkboard"]],
    ["yarns", YARNS, ["red", "blue", "black"]],
  ])("%s are in menu order", (_name, table, order) => {
    expect(keys(table)).toEqual(order);
  });

  it("every pen's default ink is an ink of the catalogue", () => {
    for (const pen of PENS) expect(keys(INKS)).toContain(pen.ink);
  });

  it("pushpins come in five colours in order", () => {
    expect(PIN_COLORS).toEqual(["#D93A3A", "#2F6FD6", "#E3B422", "#2E9E5B", "#8E44AD"]);
  });
});

describe("lookups with fallbacks", () => {
  it.each([
    ["sky", "#9FD6F9"],
    ["white", "#FBFAF5"],
    ["magenta", "#FDF38A"],
    ["", "#FDF38A"],
    ["Canary", "#FDF38A"],
  ])("paper colour %j is %s", (key, hex) => expect(paperHex(key)).toBe(hex));

  it.each([
    ["purple", "#6A2C91"],
    ["pencil", "#5F5F5F"],
    ["", "#1C1C1C"],
    ["gold", "#1C1C1C"],
  ])("ink %j is %s", (key, hex) => expect(inkHex(key)).toBe(hex));

  it.each([
    ["typewriter", "Special Elite"],
    ["clean", "System font"],
    ["quill", "Caveat"],
    ["", "Caveat"],
  ])("pen %j uses %s", (key, font) => expect(penOf(key).font).toBe(font));

  it.each([
    ["wide", 336, 200],
    ["tall", 200, 300],
    ["square", 240, 240],
    ["circle", 240, 240],
  ])("shape %j is %d x %d", (key, w, h) => expect(shapeOf(key)).toMatchObject({ width: w, height: h }));
});

describe("hashId", () => {
  it.each([
    ["abc", undefined, 440920331],
    ["", undefined, 2166136261],
    ["abc", 97, 1811064895],
  ])("%j with basis %s is %d", (text, basis, hash) => {
    expect(hashId(text, basis)).toBe(hash);
  });

  it("mixes each UTF-16 unit whole and stays unsigned 32-bit", () => {
    // A unit above 255 must not be split into bytes.
    expect(hashId("\u0100")).not.toBe(hashId("\u0001\u0000"));
    expect(hashId("\u0100")).toBe(Math.imul(2166136261 ^ 0x100, 16777619) >>> 0);
    // A character outside the basic plane is its two surrogates.
    expect(hashId("😀")).toBe(hashId("\ud83d\ude00"));
    for (const id of ["😀", "a-very-long-id-0123456789abcdef", "x"]) {
      const h = hashId(id);
      expect(Number.isInteger(h) && h >= 0 && h <= 0xffffffff).toBe(true);
    }
  });
});

function idWithRemainder(remainder: number): string {
  for (let i = 0; ; i++) if (hashId(`note-${i}`) % 1000 === remainder) return `note-${i}`;
}

describe("tilt and pushpin", () => {
  it.each([
    [0, -2.2],
    [125, -1.6],
    [500, 0],
    [999, 2.2],
    [511, 0],
    [512, 0.1],
  ])("a hash remainder of %d tilts %d degrees", (remainder, tilt) => {
    expect(tiltOf(idWithRemainder(remainder))).toBe(tilt);
  });

  it("tilts abc by -0.7 and pins it red", () => {
    expect(tiltOf("abc")).toBe(-0.7);
    expect(pinColorOf("abc")).toBe("#D93A3A");
  });

  it("gives the pushpin numbered by the hash with basis 97", () => {
    for (const id of ["a", "b", "c", "d", "e", "f", "g"]) {
      expect(pinColorOf(id)).toBe(PIN_COLORS[hashId(id, 97) % 5]);
    }
    expect(new Set(["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"].map(pinColorOf)).size).toBeGreaterThan(2);
  });
});

describe("font sizes", () => {
  it.each([
    ["handwriting", "M", 24.7, 28.4],
    ["ballpoint", "M", 17.5, 26.25],
    ["clean", "M", 15.6, 21.06],
    ["fountain", "XL", 25.7, 44.98],
    ["typewriter", "S", 13.2, 17.82],
    ["unknown", "unknown", 24.7, 28.4],
  ])("%s at %s is %d px with %d px lines", (pen, size, fs, lh) => {
    expect(fontPx(pen, size)).toBe(fs);
    expect(lineHeightPx(pen, size)).toBe(lh);
  });

  it("writes the seven style variables in order", () => {
    expect(paperStyle({ color: "sky", ink: "red", pen: "ballpoint", textSize: "M" })).toBe(
      "--paper:#9FD6F9;--ink:#C0262D;--font:'Nothing You Could Do', cursive;--weight:400;--fs:17.5px;--lh:1.5;--lhpx:26.25px",
    );
    expect(paperStyle({ color: "?", ink: "?", pen: "?", textSize: "?" })).toBe(
      "--paper:#FDF38A;--ink:#1C1C1C;--font:'Caveat', cursive;--weight:500;--fs:24.7px;--lh:1.15;--lhpx:28.4px",
    );
  });
});

describe("scales", () => {
  it.each([
    [1.25, 1.25],
    [0.2, 0.5],
    [4, 3],
    [0.5, 0.5],
    [3, 3],
    [NaN, 1],
    [Infinity, 1],
    [-Infinity, 1],
  ])("clampScale(%d) is %d", (value, scale) => expect(clampScale(value)).toBe(scale));

  it.each([
    ["square", 1, 240, 240, 2],
    ["square", 2.5, 240, 240, 3],
    ["wide", 1, 336, 0, 1.5],
    ["tall", 1, 0, -300, 0.5],
    ["tall", 1, -100, 60, 0.85],
    ["mystery", 1, 120, 0, 1.25],
  ])("cornerScale(%s, %d, %d, %d) is %d", (shape, start, dx, dy, scale) => {
    expect(cornerScale(shape, start, dx, dy)).toBeCloseTo(scale, 10);
  });

  it.each([
    [{ collapsed: true, scale: 2 }, 0.4],
    [{ collapsed: false, scale: 2 }, 2],
  ])("shownScale(%o) is %d", (note, scale) => expect(shownScale(note)).toBe(scale));

  it.each([
    [199.99, "compact"],
    [200, "full"],
    [480, "full"],
    [96, "compact"],
  ])("a shown width of %d gives the %s toolbar", (width, mode) => expect(toolbarMode(width)).toBe(mode));
});

describe("ageLevel", () => {
  const day = 86_400_000;
  const now = 1_700_000_000_000;
  it.each([
    [0, 0],
    [2.999, 0],
    [3, 1],
    [6.99, 1],
    [7, 2],
    [20.99, 2],
    [21, 3],
    [400, 3],
    [-5, 0],
  ])("touched %d days ago is level %d", (days, level) => {
    expect(ageLevel(now - days * day, now)).toBe(level);
  });
});
