// The dashboard's search in WebKitGTK against the dev host, where it meets the
// user's hands: keys typed into a dashboard that has just opened, and a click
// on a result card while the results are being replaced under the pointer.
import { describe, expect, it } from "vitest";
import { writtenNote } from "./notePageKit";
import { webkitPages, type WebKitPage } from "./webkitKit";

const kit = webkitPages();
const SIZE = { width: 1100, height: 760 };


const fieldText = (page: WebKitPage) => page.locator("input.search").evaluate((field) => (field as HTMLInputElement).value);
const subtitle = (page: WebKitPage) => page.locator(".view-search .subtitle").innerText();

describe("keys typed at once", () => {
  it.each([
    ["the library", "", "quince", "quince"],
    ["the help page, which keeps its keys for scrolling", "#help", "quince", ""],
  ])("into a dashboard just opened on %s", async (_name, fragment, typed, searched) => {
    await writtenNote(kit.host, "quince jam");
    const page = await kit.open(`dashboard.html${fragment}`, { size: SIZE });
    // The program holds keys typed into the window until its page has drawn
    // (a GUI check shows that); here the keys come once the page has made its
    // sidebar. Typed sooner, a busy page had not run its scripts yet and its
    // first key went nowhere, as no window here holds it.
    await page.locator("input.search").waitFor();
    // No click first: the user opened the window and types.
    await page.keyboard.type(typed);
    expect(await fieldText(page)).toBe(searched);
    if (searched !== "") await expect.poll(() => subtitle(page)).toBe(`1 note matching “${searched}”`);
    expect(await page.problems()).toEqual([]);
  });
});

/** Steps the page's stopped clock until `check` holds, letting frames and timers run. */
async function stepUntil(page: WebKitPage, check: () => Promise<boolean>): Promise<void> {
  await expect
    .poll(async () => {
      await page.clock.runFor(20);
      return check();
    })
    .toBe(true);
}

/** Where the result card showing `text` is, in the viewport. */
async function cardBox(page: WebKitPage, text: string) {
  const box = await page.locator(".view-search .card-frame").evaluateAll(
    (frames, wanted) => frames.find((frame) => frame.textContent?.includes(wanted))?.getBoundingClientRect().toJSON() ?? null,
    text,
  );
  if (!box) throw new Error(`no result card shows “${text}”`);
  return box as { x: number; y: number; width: number; height: number };
}

const resultCount = (page: WebKitPage) => page.locator(".view-search .note-card").count();

describe("a click on a result card while the results are replaced", () => {
  // Notes are written oldest first; results come newest first.
  it.each([
    {
      name: "opens the pressed note when it left the results and another card came under the pointer",
      notes: ["plum one", "plum two"],
      first: "plum",
      more: " o",
      pressed: "plum two",
      results: 1,
      releaseOff: 0,
      opens: "plum two",
    },
    {
      name: "opens the pressed note when its card moved away from under the pointer",
      notes: ["pear tart", "pear toast", "pear tea"],
      first: "pear t",
      more: "o",
      pressed: "pear toast",
      results: 1,
      releaseOff: 0,
      opens: "pear toast",
    },
    {
      name: "opens nothing when the press is taken off the card before the release",
      notes: ["fig one", "fig two"],
      first: "fig",
      more: " o",
      pressed: "fig two",
      results: 1,
      releaseOff: 400,
      opens: null,
    },
  ])("$name", async ({ notes, first, more, pressed, results, releaseOff, opens }) => {
    for (const text of notes) {
      await writtenNote(kit.host, text);
      // Apart in time, so the results' order (newest first) is theirs.
      await new Promise((ok) => setTimeout(ok, 5));
    }
    const page = await kit.open("dashboard.html", { size: SIZE, fakeClock: true });
    await stepUntil(page, async () => (await page.locator(".view h1").count()) > 0);
    await page.locator("input.search").click();
    await page.keyboard.type(first);
    await stepUntil(page, async () => (await resultCount(page)) === notes.length);

    // The user types on, and presses a card of the results on the screen
    // before the search for the longer text has gone out.
    await page.keyboard.type(more);
    const box = await cardBox(page, pressed);
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    // The new results replace the cards while the button is down.
    await stepUntil(page, async () => (await resultCount(page)) === results && (await fieldText(page)) === first + more);
    await page.mouse.move(at.x + releaseOff, at.y);
    await page.mouse.up();

    if (opens === null) {
      await page.clock.runFor(200);
      expect(await page.locator(".overlay").count()).toBe(0);
    } else {
      await stepUntil(page, async () => (await page.locator(".overlay .ProseMirror").count()) > 0);
      expect((await page.locator(".overlay .ProseMirror").innerText()).trim()).toBe(opens);
    }
    expect(await page.problems()).toEqual([]);
  });
});

describe("a result in a pen no card on the screen used", () => {
  it("shows its writing in the first frame it is drawn in", async () => {
    // The library's first screen holds handwriting only; the typewriter note is far below it.
    for (let i = 0; i < 40; i++) await writtenNote(kit.host, `handwritten ${i}`);
    const typed = await writtenNote(kit.host, "typed kumquat list");
    await kit.host.call("update_note", { id: typed.id, patch: { pen: "typewriter" } });
    const page = await kit.open("dashboard.html", { size: SIZE });
    await page.locator(".view-all .note-card").waitFor();
    // Read once the first cards are drawn, with no card asking for it.
    await expect.poll(() => page.run<boolean>(`return document.fonts.check('16px "Special Elite"', "kumquat");`)).toBe(true);
    // Whether the page could draw the typewriter's letters at the moment the
    // result's card came, or had to leave them blank while the font was read.
    await page.run(`
      window.__fontAtCard = null;
      new MutationObserver((_, watcher) => {
        if (!document.querySelector(".view-search .note-card")) return;
        watcher.disconnect();
        window.__fontAtCard = document.fonts.check('16px "Special Elite"', "kumquat");
      }).observe(document, { childList: true, subtree: true });
    `);
    await page.locator("input.search").click();
    await page.keyboard.type("kumquat");
    await expect.poll(() => page.run<boolean | null>("return window.__fontAtCard;")).not.toBeNull();
    expect(await page.run<boolean>("return window.__fontAtCard;")).toBe(true);
    expect(await page.problems()).toEqual([]);
  });
});
