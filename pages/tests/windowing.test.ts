import { describe, expect, it } from "vitest";
import { cardsToDraw, cardsToDrawFirst, columnsFor, gridLayout, rowsInBand } from "../assets/dashboard/windowing";
import { PREVIEW_CHARS, PREVIEW_LINES, previewDoc } from "../assets/dashboard/preview";
import { contentHtml, type DocNode } from "../assets/editor/content";

const GAPS = { row: 30, column: 24 };

describe("a windowed grid's layout", () => {
  it("has as many columns as CSS auto-fill gives", () => {
    // (width + gap) / (min + gap), at least one.
    expect([0, 100, 170, 363, 364, 557, 558, 1000].map((w) => columnsFor(w, 170, 24))).toEqual([1, 1, 1, 1, 2, 2, 3, 5]);
  });

  it("puts each row below the tallest card of the row before, a gap apart", () => {
    const layout = gridLayout(558, [170, 101.25, 255, 170, 120], 170, GAPS);
    expect(layout.columns).toBe(3);
    expect(layout.columnLefts).toEqual([0, 194, 388]);
    expect(layout.rowTops).toEqual([0, 285]);
    expect(layout.rowHeights).toEqual([255, 170]);
    expect(layout.height).toBe(455);
    expect(gridLayout(558, [], 170, GAPS).height).toBe(0);
  });

  it("finds the rows that reach into a band of the screen", () => {
    const layout = gridLayout(170, [100, 100, 100, 100], 170, GAPS); // rows at 0, 130, 260, 390
    const cases: [number, number, [number, number] | null][] = [
      [0, 50, [0, 0]],
      [101, 129, null],
      [100, 130, [0, 1]],
      [-500, -1, null],
      [200, 10_000, [1, 3]],
      [491, 900, null],
    ];
    for (const [from, to, rows] of cases) expect(rowsInBand(layout, from, to), `${from}..${to}`).toEqual(rows);
  });

  it("draws the rows in the band and the rows around the focused card, in order", () => {
    const layout = gridLayout(364, Array(20).fill(100), 170, GAPS); // 2 columns, 10 rows
    expect(cardsToDraw(layout, 20, [1, 2], null)).toEqual([2, 3, 4, 5]);
    expect(cardsToDraw(layout, 20, [1, 1], 15)).toEqual([2, 3, 12, 13, 14, 15, 16, 17]);
    expect(cardsToDraw(layout, 19, [9, 9], null)).toEqual([18]);
    expect(cardsToDraw(layout, 20, null, 0)).toEqual([0, 1, 2, 3]);
  });

  it("draws fresh items' first frame from the screen's rows, the focused card's and the cards already drawn in the band", () => {
    const layout = gridLayout(364, Array(20).fill(100), 170, GAPS); // 2 columns, 10 rows
    const none = () => false;
    const cases: [string, [number, number] | null, number | null, (i: number) => boolean, number[]][] = [
      ["the screen only", [2, 3], null, none, [4, 5, 6, 7]],
      ["and what the band already held", [2, 3], null, (i) => i === 1 || i === 9 || i === 12, [1, 4, 5, 6, 7, 9]],
      ["and the rows around the focus", [2, 3], 15, none, [4, 5, 6, 7, 12, 13, 14, 15, 16, 17]],
      ["nothing on the screen", null, null, none, []],
    ];
    for (const [name, screen, focused, drawn, expected] of cases) {
      expect(cardsToDrawFirst(layout, 20, [0, 5], screen, focused, drawn), name).toEqual(expected);
    }
  });
});

const paragraph = (text: string): DocNode => (text === "" ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text }] });
const doc = (...content: DocNode[]): DocNode => ({ type: "doc", content });

describe("a card's preview of the writing", () => {
  it("is the whole document when it is short", () => {
    const short = doc(paragraph("milk"), { type: "taskList", content: [{ type: "taskItem", attrs: { checked: true }, content: [paragraph("eggs")] }] });
    expect(previewDoc(short)).toBe(short);
    expect(previewDoc(null)).toBeNull();
  });

  it("stops after as many lines as a card can show, whole paragraphs first", () => {
    const long = doc(...Array.from({ length: 100 }, (_, i) => paragraph(i % 5 === 4 ? "" : `line ${i}`)));
    const shown = previewDoc(long)!;
    expect(shown.content).toHaveLength(PREVIEW_LINES);
    expect(contentHtml(long).startsWith(contentHtml(shown).slice(0, -1))).toBe(true);
  });

  it("counts line breaks and checklist items as lines", () => {
    const breaks = doc({ type: "paragraph", content: Array.from({ length: 60 }, () => [{ type: "text", text: "a" }, { type: "hardBreak" }]).flat() });
    const kept = previewDoc(breaks)!.content![0].content!;
    expect(kept.filter((node) => node.type === "hardBreak")).toHaveLength(PREVIEW_LINES - 1);
    const items = doc({
      type: "taskList",
      content: Array.from({ length: 40 }, (_, i) => ({ type: "taskItem", attrs: { checked: false }, content: [paragraph(`item ${i}`)] })),
    });
    expect(previewDoc(items)!.content![0].content).toHaveLength(PREVIEW_LINES);
  });

  it("cuts one endless paragraph after as many characters as a card can show, never inside a character", () => {
    const endless = doc(paragraph("🧶".repeat(PREVIEW_CHARS)));
    const text = previewDoc(endless)!.content![0].content![0].text!;
    expect(text.length).toBeLessThanOrEqual(PREVIEW_CHARS);
    expect(text.length).toBeGreaterThanOrEqual(PREVIEW_CHARS - 1);
    expect(text).toBe("🧶".repeat(text.length / 2));
  });
});
