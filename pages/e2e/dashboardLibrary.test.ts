// A library of 2,000 notes in the dashboard, in WebKitGTK against the dev
// host: scrolled from top to bottom, every card on screen is drawn; a card
// drawn again after it was scrolled away looks as it did; a long note's card
// looks as the whole note would; the last note opens in the overlay and goes
// to the trash with its crumple, and the counts follow.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { webkitPages, type WebKitPage } from "./webkitKit";
import { contentHtml, parseContent } from "../assets/editor/content";
import { previewDoc } from "../assets/dashboard/preview";
import type { Note } from "../assets/records";
import { makeNote } from "../tests/support/fakeProgram";

const kit = webkitPages();
const SIZE = { width: 1100, height: 760 };
const COUNT = 2000;
const folder = mkdtempSync(join(tmpdir(), "quova-library-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const doc = (...lines: string[]) =>
  JSON.stringify({
    type: "doc",
    content: lines.map((line) => (line === "" ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text: line }] })),
  });

const LONG = Array.from({ length: 80 }, (_, i) => (i % 6 === 5 ? "" : `line ${i + 1} of a long page of writing that wraps`));
const lastText = "the very last note";

/** Note i of the library: square, off the desktop; the first is a long page, the last says so. */
function libraryNote(i: number): Note {
  const lines = i === 0 ? LONG : [i === COUNT - 1 ? lastText : `note ${i + 1}`];
  const time = 1_600_000_000_000 + i * 1000;
  return makeNote({
    id: `lib-${String(i).padStart(4, "0")}`,
    desktop: null,
    placement: "all",
    hidden: true,
    content: doc(...lines),
    plain: lines.join("\n"),
    color: ["canary", "sky", "mint", "pink"][i % 4],
    ink: "",
    paper: i % 3 === 0 ? "lined" : "plain",
    createdAt: time,
    updatedAt: time,
    touchedAt: Date.now(),
  });
}

beforeAll(async () => {
  // The library arrives as a restore of a backup file, in one transaction.
  const path = join(folder, "library.json");
  const backup = { app: "quova-notes", version: 3, createdAt: Date.now(), device: "", boards: [], notes: Array.from({ length: COUNT }, (_, i) => libraryNote(i)), links: [], settings: null };
  writeFileSync(path, JSON.stringify(backup));
  await kit.host.call("restore_backup", { path, replace: true });
});

const mainBox = (page: WebKitPage) =>
  page.evaluate(() => {
    const main = document.querySelector(".main")!;
    const box = main.getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, scrollTop: main.scrollTop, scrollHeight: main.scrollHeight, clientHeight: main.clientHeight };
  });

/**
 * In the page: every place on screen where a card of the one square-only grid
 * must be and none shows, looked for at the middle of each column, every 10 px
 * down the rows that are in view.
 */
function missingInPage(total: number): { columns: number; missing: string[] } {
  const main = document.querySelector(".main")!.getBoundingClientRect();
  const grid = document.querySelector(".view-all .note-grid")!;
  const box = grid.getBoundingClientRect();
  const lefts = [...new Set([...grid.querySelectorAll<HTMLElement>(":scope > .grid-slot")].map((slot) => slot.offsetLeft))].sort((a, b) => a - b);
  const columns = lefts.length;
  const missing: string[] = [];
  for (let y = Math.max(main.top, box.top); y < Math.min(main.bottom, box.bottom); y += 10) {
    const inGrid = y - box.top;
    const row = Math.floor(inGrid / 200); // 170 px square cards, 30 px apart
    if (inGrid - row * 200 >= 165) continue; // the gap between rows
    lefts.forEach((left, column) => {
      if (row * columns + column >= total) return;
      const hit = document.elementFromPoint(box.left + left + 85, y);
      if (!hit?.closest(".note-card")) missing.push(`row ${row} column ${column} at y ${Math.round(y)}`);
    });
  }
  return { columns, missing };
}

const missingCards = (page: WebKitPage, count: number) => page.evaluate(missingInPage, count);

describe("a library of 2,000 notes", () => {
  // About 140 screens, each looked at: the longest of the browser tests.
  it("draws the cards on screen all the way down, and the last note opens and goes to the trash", { timeout: 240_000 }, async () => {
    const page = await kit.open("dashboard.html", { size: SIZE });
    await page.locator(".view-all .note-card").waitFor();
    await page.eventsOpen();
    expect(await page.locator(".view-all .subtitle").innerText()).toBe(`${COUNT} notes, wherever they are.`);
    // Only the cards near the screen exist, yet the grid is as tall as all of them.
    expect(await page.locator(".note-card").count()).toBeLessThan(100);
    const start = await mainBox(page);
    const { columns } = await missingCards(page, COUNT);
    expect(columns).toBe(4);
    expect(start.scrollHeight).toBeGreaterThan((COUNT / columns) * 200 - 30);

    // Down a few screens with the keyboard, as a person pages through it, then on to the bottom.
    await page.locator(".view-all h1").click();
    for (let step = 0; step < 4; step++) {
      const [box, { missing }] = await Promise.all([mainBox(page), missingCards(page, COUNT)]);
      expect(missing, `at scrollTop ${box.scrollTop}`).toEqual([]);
      await page.keyboard.press("PageDown");
      await expect.poll(async () => (await mainBox(page)).scrollTop).toBeGreaterThan(box.scrollTop);
    }
    let steps = 0;
    for (let box = await mainBox(page); box.scrollTop + box.clientHeight < box.scrollHeight - 1; box = await mainBox(page)) {
      await page.evaluate(() => document.querySelector(".main")!.scrollBy({ top: innerHeight - 40, behavior: "instant" }));
      // Drawn by the next frame: the scroll is handled before it.
      await expect.poll(async () => (await missingCards(page, COUNT)).missing, { message: `below ${box.scrollTop}` }).toEqual([]);
      steps++;
    }
    expect(steps).toBeGreaterThan(100);
    const bottom = await mainBox(page);
    expect(bottom.scrollTop + bottom.clientHeight).toBeGreaterThanOrEqual(bottom.scrollHeight - 1);

    // The last note's card is drawn, on screen.
    const lastCard = page.locator(".view-all .note-card").evaluateAll((cards, text) => {
      const card = cards.find((c) => c.querySelector(".writing")?.textContent === text);
      if (!card) return null;
      card.setAttribute("data-last", "");
      const box = card.getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight;
    }, lastText);
    expect(await lastCard).toBe(true);

    // Opened in the overlay, then to the trash: the crumple plays on its card and the counts follow.
    await page.locator(".note-card[data-last] .card-frame").click({ position: { x: 85, y: 40 } });
    await page.locator(".overlay .ProseMirror").waitFor();
    expect((await page.locator(".overlay .ProseMirror").innerText()).trim()).toBe(lastText);
    await page.getByRole("button", { name: "Move to Trash" }).click();
    await expect
      .poll(() =>
        page.evaluate(() =>
          document.getAnimations().some((animation) => {
            const target = (animation.effect as KeyframeEffect | null)?.target;
            return !!target?.closest?.(".note-card[data-last]") && (target as Element).classList.contains("crumple");
          }),
        ),
      )
      .toBe(true);
    await expect.poll(() => page.locator(".note-card[data-last]").count()).toBe(0);
    await expect.poll(() => page.locator(".view-all .subtitle").innerText()).toBe(`${COUNT - 1} notes, wherever they are.`);
    const counts = await page.locator(".side-row").evaluateAll((rows) =>
      Object.fromEntries(rows.map((row) => [row.querySelector(".side-name")!.textContent, row.querySelector(".side-count")?.textContent ?? ""])),
    );
    expect(counts["All notes"]).toBe(String(COUNT - 1));
    expect(counts["Off the desktop"]).toBe(String(COUNT - 1));
    expect(counts["Trash"]).toBe("1");
    expect((await kit.host.call<Note[]>("list_trash")).map((n) => n.plain)).toEqual([lastText]);
    expect(await page.problems()).toEqual([]);
  });

  it("draws a card scrolled back into view as it was, and a long note's card as the whole note would look", async () => {
    const page = await kit.open("dashboard.html", { size: SIZE });
    await page.locator(".view-all .note-card").waitFor();
    await page.mouse.move(5, SIZE.height - 5); // no card under the pointer
    // The first note's card: the one whose writing is the long page.
    const markFirst = () =>
      page.locator(".view-all .note-card").evaluateAll((cards) => {
        const card = cards.find((c) => c.querySelector(".writing")?.textContent?.startsWith("line 1 of"));
        card?.setAttribute("data-first", "");
        return card ? JSON.stringify(card.getBoundingClientRect().toJSON()) : null;
      });
    // A card's pixels, cut from the window's (an element's own screenshot is not where the element is).
    type Box = { x: number; y: number; width: number; height: number };
    const windowShot = async () => {
      const shot = join(folder, "window.png");
      writeFileSync(shot, Buffer.from(await page.driver.takeScreenshot(), "base64"));
      return shot;
    };
    const crop = (shot: string, box: Box, name: string) => {
      const area = `${Math.ceil(box.width)}x${Math.ceil(box.height)}+${Math.floor(box.x)}+${Math.floor(box.y)}`;
      execFileSync("convert", [shot, "-crop", area, "+repage", join(folder, name)]);
      return join(folder, name);
    };
    const cut = async (box: Box, name: string) => crop(await windowShot(), box, name);
    const otherCard = async (name: string) =>
      cut(await page.locator(".view-all .grid-slot:nth-child(2) .note-card").evaluate((el) => el.getBoundingClientRect().toJSON() as Box), name);
    // Pixels that differ by more than the engine's own rounding from one drawing to the next.
    const pixelsApart = (a: string, b: string) => {
      const run = spawnSync("compare", ["-metric", "AE", "-fuzz", "2%", a, b, "null:"]);
      return Number(String(run.stderr).trim());
    };
    await page.evaluate(() => document.fonts.ready.then(() => true)); // the pens' fonts drawn, as they will be later
    const place = await markFirst();
    expect(place).not.toBeNull();
    const markup = () => page.locator(".note-card[data-first]").evaluate((el) => el.outerHTML.replace(" data-first=\"\"", ""));
    const drawnEarly = await markup();
    // Far down and back: the first card's element is gone, then drawn anew in the same place.
    await page.evaluate(() => (document.querySelector(".main")!.scrollTop = 20_000));
    await expect.poll(() => page.locator(".note-card[data-first]").count()).toBe(0);
    await page.evaluate(() => (document.querySelector(".main")!.scrollTop = 0));
    await expect.poll(markFirst).toBe(place);
    expect(await markup()).toBe(drawnEarly);

    // The first note is a long page: its card shows a part of it; with the whole document instead, not a pixel changes.
    const whole = contentHtml(parseContent(libraryNote(0).content));
    const part = contentHtml(previewDoc(parseContent(libraryNote(0).content)));
    expect(part.length).toBeLessThan(whole.length / 2);
    expect(await page.locator(".note-card[data-first] .writing").evaluate((el) => el.innerHTML)).toBe(part);
    // Both pictures are of writing put in anew, so both are painted alike: painted on the CPU, a repaint of the
    // writing draws the tilted paper's anti-aliased bottom edge a few levels apart from the card's first painting.
    // A screenshot can be of the frame before a change, and the two writings look alike by design; so a mark off
    // the cards changes colour with the writing, and the picture is the first one that shows the mark's colour.
    const withWriting = async (html: string, mark: string, name: string) => {
      await page.evaluate(
        ({ html, mark }) => {
          let flag = document.getElementById("frame-mark");
          if (!flag) {
            flag = document.createElement("div");
            flag.id = "frame-mark";
            flag.style.cssText = "position: fixed; left: 0; top: 0; width: 8px; height: 8px; z-index: 2147483647";
            document.body.append(flag);
          }
          flag.style.background = mark;
          document.querySelector(".note-card[data-first] .writing")!.innerHTML = html;
        },
        { html, mark },
      );
      const box = JSON.parse((await markFirst())!) as Box;
      let shot = "";
      const markShown = async () => {
        shot = await windowShot();
        return /#[0-9A-F]{6}/.exec(String(execFileSync("convert", [shot, "-crop", "1x1+4+4", "-depth", "8", "txt:-"])))?.[0];
      };
      await expect.poll(markShown, { timeout: 30_000 }).toBe(mark);
      return crop(shot, box, name);
    };
    const withPart = await withWriting(part, "#FF0000", "part.png");
    const withWhole = await withWriting(whole, "#0000FF", "whole.png");
    expect(pixelsApart(withPart, withWhole)).toBe(0);
    // The check tells writing apart: the next card, another note's, is far from it.
    expect(pixelsApart(withPart, await otherCard("other.png"))).toBeGreaterThan(500);
  });
});
