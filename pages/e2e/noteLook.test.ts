// How a note window's page looks in WebKitGTK, the engine of the app's
// windows, measured from computed styles and sizes: checklists and the
// placeholder.
import { describe, expect, it } from "vitest";
import { newNote, notePages, settled } from "./notePageKit";
import type { Note } from "../assets/records";

const kit = notePages();

const paragraph = (text: string) => ({ type: "paragraph", content: [{ type: "text", text }] });
const task = (text: string, checked: boolean) => ({ type: "taskItem", attrs: { checked }, content: [paragraph(text)] });

/** A new note holding a checklist with one ticked and one open item. */
async function checklistNote(patch: Record<string, unknown> = {}): Promise<Note> {
  const note = await newNote(kit.host);
  const content = JSON.stringify({ type: "doc", content: [{ type: "taskList", content: [task("milk", true), task("eggs", false)] }] });
  await kit.host.call("update_note", { id: note.id, patch: { content, plain: "\n\nmilk\n\neggs", ...patch } });
  return note;
}

describe("checklists", () => {
  it("strikes a ticked item through with a wavy line in the note's ink, and leaves an open one alone", async () => {
    const { page } = await kit.openNote(await checklistNote());
    const lines = await page.locator('ul[data-type="taskList"] > li > div').evaluateAll((items) =>
      items.map((item) => {
        const style = getComputedStyle(item);
        return [style.textDecorationLine, style.textDecorationStyle, style.textDecorationColor];
      }),
    );
    expect(lines).toEqual([
      ["line-through", "wavy", "rgb(58, 58, 58)"],
      ["none", "solid", "rgb(58, 58, 58)"],
    ]);
  });

  it.each([
    ["S", 15],
    ["M", 19],
    ["L", 25],
    ["XL", 33],
  ])("draws boxes 0.78 em wide at text size %s", async (textSize, px) => {
    const { page } = await kit.openNote(await checklistNote({ textSize }));
    const sizes = await page.locator('ul[data-type="taskList"] input[type="checkbox"]').evaluateAll((boxes) =>
      boxes.map((box) => {
        const text = Number.parseFloat(getComputedStyle(box.closest("li")!).fontSize);
        return { text, width: (box as HTMLElement).offsetWidth, height: (box as HTMLElement).offsetHeight };
      }),
    );
    expect(sizes).toHaveLength(2);
    for (const { text, width, height } of sizes) {
      // The text size follows the pen's own scale of the nominal size.
      expect(text).toBeGreaterThan(px * 0.8);
      expect(Math.abs(width - 0.78 * text)).toBeLessThan(1);
      expect(Math.abs(height - 0.78 * text)).toBeLessThan(1);
    }
  });
});

describe("the placeholder", () => {
  it("wraps inside the writing instead of running off the paper", async () => {
    const { page } = await kit.openNote(await newNote(kit.host));
    const measured = await page.locator(".writing p").evaluate((p) => {
      const before = getComputedStyle(p, "::before");
      const writing = p.closest(".writing") as HTMLElement;
      const ruler = document.createElement("canvas").getContext("2d")!;
      ruler.font = `${before.fontWeight} ${before.fontSize} ${before.fontFamily}`;
      return {
        text: before.content,
        oneLine: ruler.measureText(p.getAttribute("data-placeholder")!).width,
        shown: Number.parseFloat(before.width),
        room: writing.clientWidth,
      };
    });
    expect(measured.text).toBe('"Write something…  ☑ for a checklist"');
    // The case that matters: the text does not fit on one line.
    expect(measured.oneLine).toBeGreaterThan(measured.room);
    expect(measured.shown).toBeLessThanOrEqual(measured.room);
  });
});

describe("a window made without a margin", () => {
  // What the program opens on a screen that composites nothing, with effects and tilt on.
  it("fills the window with a straight sheet, resting, aged or lifted", async () => {
    const note = await newNote(kit.host);
    const opened = (await kit.host.windows()).find((w) => w.label === `note-${note.id}`)!;
    const address = opened.address.replace(/([?&]m=)[^&]*/, "$10").replace(/([?&]enter=)[^&]*/, "$1");
    const page = await kit.open(address, { size: { width: 240, height: 240 } });
    const sheet = page.locator(".sheet");
    await sheet.waitFor();
    await settled(page);
    const poses = await sheet.evaluate(async (el) => {
      const seen: Record<string, unknown> = {};
      for (const pose of [[], ["age-3"], ["lifted"], ["lifted", "over-board"]]) {
        el.classList.add(...pose);
        el.style.transition = "none";
        const box = el.getBoundingClientRect();
        seen[pose.join("+") || "resting"] = [getComputedStyle(el).transform, box.left, box.top, box.width, box.height];
        el.classList.remove(...pose);
      }
      return seen;
    });
    const straight = ["none", 0, 0, 240, 240];
    expect(poses).toEqual({ resting: straight, "age-3": straight, lifted: straight, "lifted+over-board": straight });
  });
});
