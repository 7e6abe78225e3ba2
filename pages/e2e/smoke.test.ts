// The built pages as the program serves them: under its content security
// policy, with its fonts, talking to it through the page channel.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./browser";
import { DevHost } from "./devHost";
import { newNote, openNoteWindow } from "./chromiumKit";
import { tiltOf } from "../assets/look";
import type { Settings } from "../assets/records";

let browser: Browser;
let host: DevHost;

beforeAll(async () => {
  host = await DevHost.start();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

function watch(page: Page): string[] {
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
  return problems;
}

describe("the page channel", () => {
  it("board.html asks the program for its board, its notes and strings, and draws nothing of a board it does not hold", async () => {
    const page = await browser.newPage();
    const problems = watch(page);
    const calls: { cmd: string; label: string }[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/__quova/invoke")) calls.push(JSON.parse(request.postData() ?? "{}"));
    });
    const answered = page.waitForResponse((response) => response.url().endsWith("/__quova/invoke") && response.request().postData()?.includes('"board_links"') === true);
    await page.goto(`${host.url}/board.html?id=b1`);
    await answered;
    expect(calls.map((call) => [call.cmd, call.label]).sort()).toEqual([
      ["board_links", "board-b1"],
      ["board_notes", "board-b1"],
      ["get_board", "board-b1"],
      ["get_settings", "board-b1"],
    ]);
    expect(await page.locator(".board").count()).toBe(0);
    expect(problems.filter((problem) => !problem.startsWith("console: board page:"))).toEqual([]);
    await page.close();
  });

  it("dashboard.html lists the program's notes under its content security policy", async () => {
    const note = await newNote(host);
    const page = await browser.newPage();
    const problems = watch(page);
    await page.goto(`${host.url}/dashboard.html`);
    await page.getByRole("heading", { name: "All notes" }).waitFor();
    await page.locator(".note-card").first().waitFor();
    const notes = await host.call<unknown[]>("list_notes");
    expect(await page.locator(".note-card").count()).toBe(notes.length);
    expect(notes.map((n) => (n as { id: string }).id)).toContain(note.id);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("draws a note by the settings it was given and follows the events meant for its window", async () => {
    const note = await newNote(host);
    const { page, label, problems, invoked } = await openNoteWindow(browser, host, note.id);
    const sheet = page.locator(".sheet");
    const settings = await host.call<Settings>("get_settings");
    expect((await invoked()).map((c) => [c.cmd, c.label])).toEqual([
      ["get_note", label],
      ["get_settings", label],
    ]);
    // The default settings tilt the paper and give it depth.
    await expect.poll(() => sheet.evaluate((el) => el.style.getPropertyValue("--tilt"))).toBe(`${tiltOf(note.id)}deg`);
    expect(await sheet.evaluate((el) => el.classList.contains("flat"))).toBe(false);

    // Meant for another window: never arrives here. The reveal after it does,
    // so by then the first one would have been handled too.
    const flatAndStraight = { ...settings, effects: false, tilt: false };
    await host.announce("settings-changed", flatAndStraight, "note-someone-else");
    await host.announce("note-reveal", { noteId: note.id }, label);
    await page.locator(".sheet.wiggle").waitFor();
    expect(await sheet.evaluate((el) => el.classList.contains("flat"))).toBe(false);

    await host.announce("settings-changed", flatAndStraight, label);
    await page.locator(".sheet.flat").waitFor();
    expect(await sheet.evaluate((el) => el.style.getPropertyValue("--tilt"))).toBe("0deg");
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("fonts", () => {
  it("loads every pen's font from the program's own files", async () => {
    const note = await newNote(host);
    const fonts: string[] = [];
    const { page, problems } = await openNoteWindow(browser, host, note.id, {
      beforeLoad: (p) => p.on("response", (response) => {
        if (response.url().includes("/fonts/")) fonts.push(new URL(response.url()).pathname);
      }),
    });
    const loaded = await page.evaluate(async () => {
      const families = ["Caveat", "Permanent Marker", "Nothing You Could Do", "Shadows Into Light", "Homemade Apple", "Rock Salt", "Special Elite", "Architects Daughter"];
      const results = await Promise.all(families.map((f) => document.fonts.load(`20px "${f}"`, "Aa")));
      return results.map((faces) => faces.length);
    });
    expect(loaded.every((count) => count > 0)).toBe(true);
    expect(fonts.length).toBeGreaterThanOrEqual(8);
    expect(fonts.every((path) => path.startsWith("/fonts/") && path.endsWith(".woff2"))).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });
});
