// A note window's page against the program's dev host: what a new note
// looks like, writing on it, checklists, and a stored document the editor
// cannot read. Time in the page stands still unless a test moves it, so the
// 350 ms save is checked without a stopwatch.
import { describe, expect, it } from "vitest";
import type { WebKitPage as Page } from "./webkitKit";
import { classes, newNote, notePages, storedNote, typeAtEnd } from "./notePageKit";
import type { Note } from "../assets/records";

const kit = notePages();
const openNote = kit.openNote;

/** The writing, one line per paragraph. */
const text = async (page: Page) => (await page.locator(".writing > p").allTextContents()).join("\n");

describe("a new note", () => {
  it("comes up as a fresh sheet of the default paper, slapped down, ready to write on", async () => {
    const note = await newNote(kit.host);
    const { page, problems, invoked } = await openNote(note);
    expect(await page.title()).toBe("Wobbin note");
    // The paper sits inside the window's 22 px margin, at the size of its shape.
    const stage = await page.locator(".stage").boundingBox();
    expect(stage).toEqual({ x: 22, y: 22, width: 240, height: 240 });
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgba(0, 0, 0, 0)");

    expect(await classes(page)).toEqual(["sheet", "age-0", "slap"]);
    await page.clock.runFor(650);
    expect(await classes(page)).toEqual(["sheet", "age-0"]);

    const paper = page.locator(".paper");
    expect(await classes(page, ".paper")).toEqual(["paper", "plain"]);
    const look = await paper.evaluate((el) => {
      const style = getComputedStyle(el.querySelector(".writing")!);
      return { paper: el.style.getPropertyValue("--paper"), font: style.fontFamily, size: Number.parseFloat(style.fontSize).toFixed(1), colour: style.color };
    });
    expect(look).toEqual({ paper: "#FDF38A", font: "Caveat, cursive", size: "24.7", colour: "rgb(58, 58, 58)" });
    expect(await page.locator(".writing p").getAttribute("data-placeholder")).toBe("Write something…  ☑ for a checklist");
    expect(await page.locator(".pushpin").count()).toBe(0);
    expect(await page.locator(".toolbar button").evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label")))).toEqual([
      "Paper colour",
      "Pen, ink and text size",
      "Checklist",
      "Draw",
      "Keep in front",
      "Hide from desktop",
      "More",
    ]);
    // The page has the focus, so the writing has it too.
    expect(await page.evaluate(() => document.activeElement?.classList.contains("ProseMirror"))).toBe(true);
    expect((await invoked()).map((c) => c.cmd)).toEqual(["get_note", "get_settings"]);
    expect(await problems()).toEqual([]);
  });
});

describe("writing", () => {
  it("saves once, 350 ms after the last key, keeps typing safe from outside changes, and survives a reload", async () => {
    const note = await newNote(kit.host);
    const { page, problems, invoked } = await openNote(note);
    await typeAtEnd(page, "Buy milk");
    // Another window's change while the user is typing does not touch the writing.
    await kit.host.announce("note-changed", { ...note, content: '{"type":"doc","content":[{"type":"paragraph"}]}' });
    await page.clock.runFor(349);
    expect(await invoked("update_note")).toEqual([]);
    await page.clock.runFor(1);
    const saves = await invoked("update_note");
    expect(saves.map((c) => c.args!.patch)).toEqual([
      { content: '{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Buy milk"}]}]}', plain: "Buy milk" },
    ]);
    await storedNote(kit.host, note.id, (n) => n.plain === "Buy milk");
    // Nothing more is waiting: neither time nor leaving the window sends another save.
    await page.clock.runFor(5000);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    expect(await invoked("update_note")).toHaveLength(1);
    expect(await text(page)).toBe("Buy milk");

    await page.reload();
    await page.locator(".ProseMirror").waitFor();
    expect(await text(page)).toBe("Buy milk");
    expect(await problems()).toEqual([]);
  });

  it("saves at once when the window loses the focus", async () => {
    const note = await newNote(kit.host);
    const { page, invoked } = await openNote(note);
    await typeAtEnd(page, "quick");
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    expect((await invoked("update_note")).map((c) => (c.args!.patch as Note).plain)).toEqual(["quick"]);
    await storedNote(kit.host, note.id, (n) => n.plain === "quick");
  });

  it("follows another window's change while nothing of its own is waiting", async () => {
    const note = await newNote(kit.host);
    const { page, invoked } = await openNote(note);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const changed = await kit.host.call<Note>("update_note", {
      id: note.id,
      patch: { content: '{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"from the dashboard"}]}]}', plain: "from the dashboard" },
    });
    expect(changed.plain).toBe("from the dashboard");
    await expect.poll(() => text(page)).toBe("from the dashboard");
    await page.clock.runFor(1000);
    expect(await invoked("update_note")).toEqual([]);
  });
});

describe("checklists", () => {
  it("turns [] into a box, ticks it with a click and saves the tick", async () => {
    const note = await newNote(kit.host);
    const { page, problems } = await openNote(note);
    await typeAtEnd(page, "[] milk");
    await page.keyboard.press("Enter");
    await page.keyboard.type("eggs");
    await page.clock.runFor(350);
    await storedNote(kit.host, note.id, (n) => n.plain === "\n\nmilk\n\neggs");
    await page.locator('li[data-checked] input[type="checkbox"]').first().click();
    await page.clock.runFor(350);
    const stored = await storedNote(kit.host, note.id, (n) => n.content.includes('"checked":true'));
    const items = JSON.parse(stored.content).content[0].content;
    expect(items.map((item: { attrs: { checked: boolean } }) => item.attrs.checked)).toEqual([true, false]);

    await page.reload();
    await page.locator(".ProseMirror").waitFor();
    expect(await page.locator("li[data-checked]").evaluateAll((lis) => lis.map((li) => li.getAttribute("data-checked")))).toEqual(["true", "false"]);
    expect(await problems()).toEqual([]);
  });

  it("makes a checklist from the toolbar", async () => {
    const note = await newNote(kit.host);
    const { page } = await openNote(note);
    await typeAtEnd(page, "call mum");
    await page.getByRole("button", { name: "Checklist" }).click();
    await page.clock.runFor(350);
    const stored = await storedNote(kit.host, note.id, (n) => n.content.includes("taskList"));
    expect(stored.plain).toBe("\n\ncall mum");
  });
});

describe("a stored document the editor cannot read", () => {
  it("shows the text it holds and never wipes it", async () => {
    const note = await newNote(kit.host);
    const unreadable = JSON.stringify({
      type: "doc",
      content: [
        { type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "Shopping" }] },
        { type: "paragraph", content: [{ type: "text", text: "milk" }] },
      ],
    });
    await kit.host.call("update_note", { id: note.id, patch: { content: unreadable, plain: "Shopping\nmilk" } });
    const { page, invoked } = await openNote(note);
    expect(await text(page)).toBe("Shopping\nmilk");
    await page.clock.runFor(1000);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    expect(await invoked("update_note")).toEqual([]);
    expect((await kit.host.call<Note>("get_note", { id: note.id })).content).toBe(unreadable);

    await typeAtEnd(page, "!");
    await page.clock.runFor(350);
    const stored = await storedNote(kit.host, note.id, (n) => n.plain.endsWith("!"));
    expect(stored.plain).toBe("Shopping\nmilk!");
  });
});

describe("focus and the caret", () => {
  /** A note longer than its paper: "line 1" to "line 30". */
  async function longNote(): Promise<Note> {
    const note = await newNote(kit.host);
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`);
    const content = JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })) });
    await kit.host.call("update_note", { id: note.id, patch: { content, plain: lines.join("\n") } });
    return note;
  }
  const scrollTop = (page: Page) => page.locator(".body").evaluate((body) => body.scrollTop);

  it("opens a note longer than its paper at its top, the caret waiting at its end", async () => {
    const { page } = await openNote(await longNote());
    await page.clock.runFor(500);
    expect(await page.evaluate(() => document.activeElement?.classList.contains("ProseMirror"))).toBe(true);
    expect(await scrollTop(page)).toBe(0);
    // Nothing around the writing moved either.
    expect(await page.locator(".stage").boundingBox()).toMatchObject({ x: 22, y: 22 });
    await page.keyboard.type("X");
    expect((await text(page)).split("\n").at(-1)).toBe("line 30X");
  });

  // The window manager gives the window the focus around the click that
  // asked for it, before or after the press reaches the page.
  it.each([
    ["the click comes before the window's focus", "click", "focus", 3],
    ["the window's focus comes before the click", "focus", "click", 3],
    ["the window gets the focus without a click", "focus", "", 30],
  ])("puts the caret where the user wants it when %s", async (_, first, second, line) => {
    const { page } = await openNote(await longNote());
    await page.evaluate(() => {
      (document.activeElement as HTMLElement | null)?.blur();
      window.dispatchEvent(new Event("blur"));
    });
    const steps: Record<string, () => Promise<unknown>> = {
      click: () => page.locator(".writing > p").nth(2).click({ position: { x: 4, y: 8 } }),
      focus: () => page.evaluate(() => window.dispatchEvent(new Event("focus"))),
      "": async () => {},
    };
    await steps[first]();
    await steps[second]();
    await page.clock.runFor(500);
    await page.keyboard.type("X");
    const lines = await text(page);
    expect(lines.split("\n").findIndex((l) => l.includes("X")) + 1).toBe(line);
    if (line === 3) expect(await scrollTop(page)).toBe(0);
  });
});
