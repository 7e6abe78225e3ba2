// A note window's page against the program's dev host: the strip, folding,
// the native menus and drawing. Time in the page stands still unless a test
// moves it, so the 350 ms double press is checked without a stopwatch.
import { describe, expect, it } from "vitest";
import { chooseFromMenus, classes, newNote, notePages, settled, storedNote, typeAtEnd } from "./notePageKit";
import { parseDoodle } from "../assets/doodle/doodle";
import type { Settings } from "../assets/records";

const kit = notePages();
const openNote = kit.openNote;

describe("the strip and folding", () => {
  it("starts the window move and the drag on a press, and lands when the drag ends", async () => {
    const note = await newNote(kit.host);
    const { page, label, invoked, problems } = await openNote(note);
    await page.locator(".glue").click({ position: { x: 40, y: 10 } });
    expect((await invoked()).slice(2).map((c) => c.cmd)).toEqual(["begin_drag", "shell:start_move"]);
    await kit.host.announce("drag-end", { label });
    await expect.poll(() => classes(page)).toContain("press");
    expect(await classes(page)).not.toContain("lifted");
    // The program answers begin_drag for real windows only.
    expect((await problems()).filter((p) => !p.includes("begin_drag"))).toEqual([]);
  });

  it("folds on a second press within 350 ms, saving the writing first, and unfolds the same way", async () => {
    const note = await newNote(kit.host);
    const { page, invoked } = await openNote(note);
    await typeAtEnd(page, "fold me");
    const strip = { x: 40, y: 40 }; // left of the toolbar
    // Time in the page stands still: the two presses come at the same moment.
    await page.mouse.click(strip.x, strip.y);
    await page.mouse.click(strip.x, strip.y);
    await page.locator(".sheet.collapsed").waitFor();
    expect((await invoked()).map((c) => c.cmd).slice(2)).toEqual(["begin_drag", "shell:start_move", "update_note", "set_note_collapsed"]);
    expect((await storedNote(kit.host, note.id, (n) => n.collapsed)).plain).toBe("fold me");
    expect(await page.locator(".toolbar, .corner").count()).toBe(0);
    expect(await page.locator(".ProseMirror").getAttribute("contenteditable")).toBe("false");

    // Folded, the whole sheet is the strip.
    await page.clock.runFor(1000);
    await page.mouse.click(60, 60);
    await page.mouse.click(60, 60);
    await page.locator(".sheet:not(.collapsed)").waitFor();
    await storedNote(kit.host, note.id, (n) => !n.collapsed);
    expect(await page.locator(".ProseMirror").getAttribute("contenteditable")).toBe("true");
  });

  it("starts the drag from the middle of a small note's strip, its toolbar hanging below the strip", async () => {
    const made = await newNote(kit.host);
    await kit.host.call("set_note_scale", { id: made.id, scale: 0.5 });
    const note = await storedNote(kit.host, made.id, (n) => n.scale === 0.5);
    const { page, invoked } = await openNote(note);
    await page.clock.runFor(650); // the entry effect
    await settled(page);
    const glue = (await page.locator(".glue").boundingBox())!;
    const middle = { x: glue.x + glue.width / 2, y: glue.y + glue.height / 2 };
    await page.mouse.move(middle.x, middle.y);
    await expect.poll(() => page.locator(".toolbar").evaluate((el) => getComputedStyle(el).opacity)).toBe("1");
    const bar = (await page.locator(".toolbar").boundingBox())!;
    expect(bar.y).toBeGreaterThanOrEqual(glue.y + glue.height);
    expect(await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.className, [middle.x, middle.y])).toBe("glue");
    await page.mouse.click(middle.x, middle.y);
    expect((await invoked()).slice(2).map((c) => c.cmd)).toEqual(["begin_drag", "shell:start_move"]);
  });

  it("starts two drags from two presses 350 ms apart", async () => {
    const note = await newNote(kit.host);
    const { page, invoked } = await openNote(note);
    await page.mouse.click(40, 40);
    await page.clock.runFor(350);
    await page.mouse.click(40, 40);
    expect((await invoked("begin_drag")).length).toBe(2);
    expect(await invoked("set_note_collapsed")).toEqual([]);
  });
});

describe("the native menus", () => {
  it("changes the paper colour from the toolbar's swatch menu", async () => {
    const note = await newNote(kit.host);
    const { page, invoked, problems } = await openNote(note);
    await chooseFromMenus(page, "Mint");
    await page.getByRole("button", { name: "Paper colour" }).click();
    await storedNote(kit.host, note.id, (n) => n.color === "mint");
    await expect.poll(() => page.locator(".paper").evaluate((el) => el.style.getPropertyValue("--paper"))).toBe("#B6F0B1");
    const [menu] = await invoked("shell:popup_menu");
    const items = menu.args!.items as { text: string; icon: { width: number; height: number; rgba: string } }[];
    expect(items.map((item) => item.text)).toEqual(["Canary  ✓", "Neon Pink", "Sky", "Mint", "Tangerine", "Lavender", "Kraft", "White"]);
    // Each swatch is drawn as RGBA pixels: transparent corners, the colour inside.
    const mint = Buffer.from(items[3].icon.rgba, "base64");
    expect([items[3].icon.width, items[3].icon.height, mint.length]).toEqual([32, 32, 32 * 32 * 4]);
    const pixel = (x: number, y: number) => [...mint.subarray((y * 32 + x) * 4, (y * 32 + x) * 4 + 4)];
    expect(pixel(0, 0)).toEqual([0, 0, 0, 0]);
    expect(pixel(16, 16)).toEqual([0xb6, 0xf0, 0xb1, 255]);
    expect(await problems()).toEqual([]);
  });
});

describe("drawing", () => {
  it("saves a stroke drawn with the mouse, and shows it again after a reload", async () => {
    const note = await newNote(kit.host);
    const { page, label, problems } = await openNote(note);
    // Upright paper, so the page's pixels are the paper's.
    const settings = await kit.host.call<Settings>("get_settings");
    await kit.host.announce("settings-changed", { ...settings, tilt: false }, label);
    await expect.poll(() => page.locator(".sheet").evaluate((el) => el.style.getPropertyValue("--tilt"))).toBe("0deg");
    await page.getByRole("button", { name: "Draw" }).click();
    // The paper must lie still where the pen comes down: the slap is over.
    await page.clock.runFor(650);
    await settled(page);
    await page.mouse.move(80, 120);
    await page.mouse.down();
    for (let step = 1; step <= 10; step++) await page.mouse.move(80 + step * 12, 120 + step * 4);
    await page.mouse.up();
    const stored = await storedNote(kit.host, note.id, (n) => n.doodle !== "");
    const strokes = parseDoodle(stored.doodle);
    expect(strokes).toHaveLength(1);
    expect(strokes[0].c).toBe("#3A3A3A");
    expect(strokes[0].w).toBe(2.4);
    expect(strokes[0].p.length).toBeGreaterThan(5);
    // Page (80, 120) is paper (58, 98): the stroke starts where the mouse went down.
    const [x, y] = strokes[0].p[0];
    expect(Math.abs(x - 58)).toBeLessThan(3);
    expect(Math.abs(y - 98)).toBeLessThan(3);
    await page.getByRole("button", { name: "Done" }).click();

    await page.reload();
    await page.locator(".ProseMirror").waitFor();
    expect(await page.locator(".doodle path").count()).toBe(1);
    expect(await problems()).toEqual([]);
  });
});

