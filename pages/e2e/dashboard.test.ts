// The dashboard's page in WebKitGTK against the program's dev host: the
// library grouped by where notes show, search, the trash, the note overlay,
// the welcome page and the settings.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { classes, storedNote, writtenNote } from "./notePageKit";
import { webkitPages, type WebKitPage } from "./webkitKit";
import type { DesktopItem, Note, Settings } from "../assets/records";

const kit = webkitPages();
const SIZE = { width: 1100, height: 760 };


async function openDashboard(fragment = ""): Promise<WebKitPage> {
  const page = await kit.open(`dashboard.html${fragment}`, { size: SIZE });
  await page.locator(".view h1").waitFor();
  await page.eventsOpen();
  return page;
}

const headings = (page: WebKitPage) => page.locator(".view h2.group").allTextContents();
const cardTexts = (page: WebKitPage) => page.locator(".note-card .writing").allTextContents();

/** Marks the card that shows the text, for the selectors that follow. */
async function markCard(page: WebKitPage, cardText: string): Promise<string> {
  await page.locator(".note-card").evaluateAll((cards, text) => {
    for (const card of cards) card.removeAttribute("data-picked");
    cards.find((card) => card.querySelector(".writing")?.textContent?.includes(text))?.setAttribute("data-picked", "");
  }, cardText);
  return ".note-card[data-picked]";
}

/** Hovers the card until its actions can be clicked, then clicks the one with that title or text. */
async function cardAction(page: WebKitPage, cardText: string, action: string): Promise<void> {
  const card = await markCard(page, cardText);
  const box = (await page.locator(card).boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + 20);
  await page.locator(`${card} button`).evaluateAll((buttons, wanted) => {
    buttons.find((b) => b.getAttribute("title") === wanted || b.textContent === wanted)?.setAttribute("data-action", "");
  }, action);
  await page.locator(`${card} button[data-action]`).click();
}

describe("the library", () => {
  it("groups notes by where they show and counts them in the sidebar", async () => {
    const host = kit.host;
    await host.control("desktops", { names: ["Home", "Work"], current: 0 });
    await writtenNote(host, "on this desktop");
    const away = await writtenNote(host, "over at work");
    const hidden = await writtenNote(host, "tucked away");
    const work = (await host.call<DesktopItem[]>("list_desktops")).find((d) => d.label === "Work")!;
    await host.call("move_note_to_desktop", { id: away.id, desktop: work.key });
    await host.call("hide_note", { id: hidden.id });

    const page = await openDashboard();
    await expect.poll(() => cardTexts(page)).toContain("tucked away");
    expect(await headings(page)).toEqual(["On this desktop", "Work", "Off the desktop"]);
    const listed = await host.call<Note[]>("list_notes");
    expect(await page.locator(".view-all .note-card").count()).toBe(listed.length);
    const rows = await page.locator(".side-row").evaluateAll((all) =>
      all.map((row) => [row.querySelector(".side-name")!.textContent, row.querySelector(".side-count")?.textContent ?? null]),
    );
    expect(rows.slice(0, 2)).toEqual([
      ["All notes", String(listed.length)],
      ["Off the desktop", "1"],
    ]);
    expect(await page.locator(".top-bar .tip").innerText()).toContain("Ctrl+Alt+N makes a note anywhere · Ctrl+Alt+D opens this window");

    // A change elsewhere reaches the page through the program's announcement.
    await host.call("show_note", { id: hidden.id, here: true });
    await expect.poll(() => headings(page)).toEqual(["On this desktop", "Work"]);
    expect(await page.problems()).toEqual([]);
  });
});

describe("search", () => {
  it("finds notes as the user types and marks what it found", async () => {
    await writtenNote(kit.host, "Oat milk and honey");
    await writtenNote(kit.host, "Call the plumber");
    const page = await openDashboard();
    await page.locator("input.search").click();
    await page.keyboard.type("MILK");
    await page.locator(".view-search").waitFor();
    // The view follows the field at once; the search goes out 150 ms after the last key.
    await expect.poll(async () => (await page.invoked("search_notes")).at(-1)?.args).toEqual({ query: "MILK" });
    await expect.poll(() => page.locator(".view-search .subtitle").innerText()).toBe("1 note matching “MILK”");
    expect(await page.locator(".view-search mark").allTextContents()).toEqual(["milk"]);
    const milk = (await kit.host.call<(Note & { location: string })[]>("list_notes")).find((n) => n.plain === "Oat milk and honey")!;
    expect(await page.locator(".view-search .card-caption").allTextContents()).toEqual([milk.location]);

    for (let i = 0; i < 4; i++) await page.keyboard.press("Backspace");
    await page.locator(".view-all").waitFor();
    expect(await page.problems()).toEqual([]);
  });
});

describe("the trash", () => {
  it("takes a crumpled note, puts it back, deletes one for good and empties the rest", async () => {
    const host = kit.host;
    const keep = await writtenNote(host, "keep me please");
    const purge = await writtenNote(host, "purge me");
    const empty = await writtenNote(host, "empty me");
    const page = await openDashboard();
    await expect.poll(() => cardTexts(page)).toContain("keep me please");

    await cardAction(page, "keep me please", "Move to Trash");
    await expect.poll(() => host.call<Note>("get_note", { id: keep.id }).then((n) => n.deletedAt !== null)).toBe(true);
    await expect.poll(() => cardTexts(page)).not.toContain("keep me please");
    await host.call("trash_note", { id: purge.id });
    await host.call("trash_note", { id: empty.id });

    await page.locator(".side-row").evaluateAll((rows) =>
      rows.find((row) => row.querySelector(".side-name")?.textContent === "Trash")?.setAttribute("data-picked", ""),
    );
    await page.locator(".side-row[data-picked]").click();
    await page.locator(".view-trash").waitFor();
    await expect.poll(() => cardTexts(page)).toEqual(expect.arrayContaining(["keep me please", "purge me", "empty me"]));

    await cardAction(page, "keep me please", "Put back");
    await storedNote(host, keep.id, (n) => n.deletedAt === null);
    await expect.poll(() => cardTexts(page)).not.toContain("keep me please");

    await cardAction(page, "purge me", "Delete");
    await expect.poll(() => cardTexts(page)).not.toContain("purge me");
    expect((await host.call<Note[]>("list_trash")).map((n) => n.id)).not.toContain(purge.id);

    const left = (await host.call<Note[]>("list_trash")).length;
    await page.getByRole("button", { name: "Empty Trash" }).click();
    expect(await page.locator(".view-trash .confirm-text").innerText()).toBe(`Delete ${left} note${left === 1 ? "" : "s"} for good?`);
    await page.getByRole("button", { name: "Delete for good" }).click();
    await page.locator(".toast").waitFor();
    expect(await page.locator(".toast").innerText()).toBe(`Deleted ${left} note${left === 1 ? "" : "s"} for good.`);
    await expect.poll(() => host.call<Note[]>("list_trash")).toEqual([]);
    await page.locator(".view-trash .empty").waitFor();
    expect(await page.problems()).toEqual([]);
  });
});

describe("the note overlay", () => {
  it("edits a note in place and saves it when closed with Escape", async () => {
    const note = await writtenNote(kit.host, "Shopping");
    const page = await openDashboard();
    await expect.poll(() => cardTexts(page)).toContain("Shopping");
    const card = await markCard(page, "Shopping");
    await page.locator(`${card} .card-frame`).click({ position: { x: 60, y: 12 } });
    await page.locator(".overlay .ProseMirror").waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.classList.contains("ProseMirror"))).toBe(true);
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" list");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".overlay").count()).toBe(0);
    expect((await storedNote(kit.host, note.id, (n) => n.plain === "Shopping list")).plain).toBe("Shopping list");
    await expect.poll(() => cardTexts(page)).toContain("Shopping list");
    expect(await page.problems()).toEqual([]);
  });
});

describe("selecting", () => {
  it("selects all in the search field and the overlay's writing, never the window's own labels", async () => {
    await writtenNote(kit.host, "Seed packets");
    const page = await openDashboard();
    await expect.poll(() => cardTexts(page)).toContain("Seed packets");
    const selected = () => page.evaluate(() => window.getSelection()?.toString() ?? "");

    await page.locator(".view h1").click();
    await page.keyboard.press("Control+a");
    expect(await selected()).toBe("");

    await page.locator("input.search").click();
    await page.keyboard.type("seed");
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Backspace");
    expect(await page.locator("input.search").evaluate((field) => (field as HTMLInputElement).value)).toBe("");

    const card = await markCard(page, "Seed packets");
    await page.locator(`${card} .card-frame`).click({ position: { x: 60, y: 12 } });
    await page.locator(".overlay .ProseMirror").waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.classList.contains("ProseMirror"))).toBe(true);
    await page.keyboard.press("Control+a");
    expect((await selected()).trim()).toBe("Seed packets");
    expect(await page.problems()).toEqual([]);
  });
});

describe("welcome", () => {
  it("welcomes with the help page, and Got it goes to the library", async () => {
    const page = await openDashboard("#welcome");
    expect(await page.title()).toBe("Quova Notes");
    expect(await page.locator(".view h1").evaluate((h) => h.textContent)).toBe("Welcome to Quova Notes");
    await page.getByRole("button", { name: "Got it" }).click();
    await page.locator(".view-all").waitFor();
    expect(await page.problems()).toEqual([]);
  });
});

describe("boards", () => {
  it("makes a board, renames it, pins a note to it and deletes it after asking", async () => {
    const host = kit.host;
    const note = await writtenNote(host, "pin me up");
    const page = await openDashboard();
    await page.getByRole("button", { name: "＋ New board" }).click();
    await page.locator(".view-board").waitFor();
    expect(await page.locator(".toast").innerText()).toBe("New board on this desktop. Drag notes onto it to pin them.");
    expect(await page.invoked("new_board")).toHaveLength(1);
    const boardId = (await host.call<{ id: string }[]>("list_boards")).at(-1)!.id;
    expect(await page.locator(".view-board .empty").innerText()).toContain("No notes on this board yet.");

    await page.locator("input.board-name").click();
    await page.keyboard.press("Control+a");
    await page.keyboard.type("Trip plans");
    await page.keyboard.press("Enter");
    await expect.poll(() => host.call<{ id: string; name: string }[]>("list_boards").then((all) => all.find((b) => b.id === boardId)?.name)).toBe(
      "Trip plans",
    );
    await expect.poll(() => page.locator(".side-row.selected .side-name").innerText()).toBe("Trip plans");

    await host.call("pin_note_to_board", { id: note.id, boardId });
    await expect.poll(() => cardTexts(page)).toEqual(["pin me up"]);
    expect(await page.locator(".side-row.selected .side-count").innerText()).toBe("1");

    await page.getByRole("button", { name: "Delete board…" }).click();
    expect(await page.locator(".view-board .confirm-text").innerText()).toBe("Delete “Trip plans”?");
    await page.getByRole("button", { name: "Keep notes on desktop" }).click();
    await page.locator(".view-all").waitFor();
    expect((await host.call<Note>("get_note", { id: note.id })).boardId).toBeNull();
    expect(await page.problems()).toEqual([]);
  });
});

/** Marks the check box whose label starts with `lead`, for the selectors that follow. */
async function markCheck(page: WebKitPage, lead: string): Promise<string> {
  await page.locator("label.check").evaluateAll((labels, text) => {
    for (const label of labels) label.removeAttribute("data-picked");
    labels.find((label) => label.textContent?.startsWith(text))?.setAttribute("data-picked", "");
  }, lead);
  return "label.check[data-picked] input";
}

describe("settings", () => {
  it("saves a change at once, shows it again after a reload and turns an open note page flat", async () => {
    const host = kit.host;
    const before = await host.call<Settings>("get_settings");
    expect([before.effects, before.defaultColor]).toEqual([true, "canary"]);
    const note = await writtenNote(host, "look at me");

    // The note's page open in a window of its own, as the program opened it.
    const dashboardWindow = await kit.page.currentWindow();
    const opened = (await host.windows()).find((w) => w.label === `note-${note.id}`)!;
    const noteWindow = await kit.page.openWindow();
    const notePage = await kit.open(opened.address, { size: { width: Math.round(opened.w), height: Math.round(opened.h) } });
    await notePage.locator(".ProseMirror").waitFor();
    await notePage.eventsOpen();
    expect(await classes(notePage)).not.toContain("flat");

    await notePage.useWindow(dashboardWindow);
    const page = await openDashboard("#settings");
    await page.locator(".view-settings .swatch").waitFor();
    expect(await page.locator(".swatch.current").getAttribute("title")).toBe("Canary");
    await page.locator(await markCheck(page, "Realistic paper")).click();
    await page.locator('.swatch[title="Mint"]').click();
    await expect
      .poll(() => host.call<Settings>("get_settings").then((s) => [s.effects, s.defaultColor]))
      .toEqual([false, "mint"]);
    // Each change went out on its own, on top of the one before.
    expect((await page.invoked("save_settings")).map((call) => call.args)).toEqual([
      { settings: { ...before, effects: false } },
      { settings: { ...before, effects: false, defaultColor: "mint" } },
    ]);
    await expect
      .poll(() => page.locator(".sample-note .paper").evaluate((el) => getComputedStyle(el).getPropertyValue("--paper").trim().toLowerCase()))
      .toBe("#b6f0b1");

    await page.reload();
    await page.locator(".view-settings .swatch.current").waitFor();
    expect(await page.locator(".swatch.current").getAttribute("title")).toBe("Mint");
    expect(await page.locator(await markCheck(page, "Realistic paper")).evaluate((box) => (box as HTMLInputElement).checked)).toBe(false);
    expect(await page.locator(await markCheck(page, "Slightly tilted notes")).evaluate((box) => (box as HTMLInputElement).checked)).toBe(true);
    expect(await page.problems()).toEqual([]);

    // The note page open all along heard the change and dropped its shadows and lift.
    await page.useWindow(noteWindow);
    await expect.poll(() => classes(notePage)).toContain("flat");
    expect(await notePage.problems()).toEqual([]);
    expect((await host.call<Note>("new_note", { boardId: null, at: null, loose: true })).color).toBe("mint");
  });
});

/** Where a look at the window may be kept (QUOVA_E2E_SHOTS names a folder), for a person to see it. */
async function keepShot(page: WebKitPage, name: string): Promise<void> {
  const folder = process.env.QUOVA_E2E_SHOTS;
  if (folder) writeFileSync(join(folder, name), Buffer.from(await page.driver.takeScreenshot(), "base64"));
}

describe("cards", () => {
  it("keep the trash chip beside another on a note card, whatever chips the note has", async () => {
    const host = kit.host;
    const shown = await writtenNote(host, "shown card");
    const hidden = await writtenNote(host, "hidden card");
    await host.call("hide_note", { id: hidden.id });
    const page = await openDashboard();
    await expect.poll(() => cardTexts(page)).toContain("hidden card");
    for (const [text, chips] of [
      [shown, ["Hide", "Find", "Pin ▾", "🗑"]],
      [hidden, ["Put on desktop", "Pin ▾", "🗑"]],
    ] as const) {
      const card = await markCard(page, text.plain);
      await page.locator(card).evaluate((el) => el.scrollIntoView({ block: "center" }));
      const box = (await page.locator(card).boundingBox())!;
      await page.mouse.move(box.x + box.width / 2, box.y + 20);
      await expect.poll(() => page.locator(`${card} .card-actions`).evaluate((el) => getComputedStyle(el).opacity)).toBe("1");
      await keepShot(page, `card-actions-${chips[0].replace(/ /g, "-")}.png`);
      // The chips as drawn, line by line (a line is the chips of one top).
      const drawn = await page.locator(`${card} .card-actions`).evaluate((actions) => {
        const frame = actions.closest(".note-card")!.getBoundingClientRect();
        return [...actions.querySelectorAll("button")].map((b) => {
          const r = b.getBoundingClientRect();
          return { text: b.textContent!.trim(), top: Math.round(r.top), inside: r.left >= frame.left && r.right <= frame.right };
        });
      });
      expect(drawn.map((chip) => chip.text)).toEqual(chips);
      expect(drawn.every((chip) => chip.inside)).toBe(true);
      const trash = drawn.find((chip) => chip.text === "🗑")!;
      expect(drawn.filter((chip) => chip.top === trash.top).map((chip) => chip.text)).not.toEqual(["🗑"]);
    }
    expect(await page.problems()).toEqual([]);
  });

  it("show a board card's actions with no tooltip of the picture over them", async () => {
    const host = kit.host;
    await host.call("new_board", { name: "Tooltips" });
    const page = await openDashboard();
    const card = ".board-card:has(.board-tag)";
    await page.locator(card).waitFor();
    await page.locator(card).evaluate((el) => el.scrollIntoView({ block: "center" }));
    const box = (await page.locator(card).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + 30);
    await expect.poll(() => page.locator(`${card} .card-actions`).evaluate((el) => getComputedStyle(el).opacity)).toBe("1");
    await keepShot(page, "board-card-hover.png");
    // A tooltip opens under the pointer: every point of the picture above the
    // actions whose element (or one around it) carries a title would cover them.
    const covering = await page.locator(card).evaluate((holder) => {
      const picture = holder.querySelector(".board-picture")!.getBoundingClientRect();
      const actions = holder.querySelector(".card-actions")!.getBoundingClientRect();
      const found: string[] = [];
      for (let y = picture.top + 2; y < actions.top; y += 6)
        for (let x = Math.max(picture.left, actions.left) + 2; x < Math.min(picture.right, actions.right); x += 6) {
          const titled = document.elementFromPoint(x, y)?.closest("[title]");
          if (titled && !titled.closest(".card-actions")) found.push(`${Math.round(x)},${Math.round(y)}: ${titled.getAttribute("title")}`);
        }
      return found;
    });
    expect(covering.slice(0, 3)).toEqual([]);
    expect(await page.locator(`${card} .board-picture`).getAttribute("aria-description")).toBe("Open this board");
    expect(await page.problems()).toEqual([]);
  });
});
