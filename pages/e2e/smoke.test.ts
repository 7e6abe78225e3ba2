import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./browser";
import { startStaticHost, type StaticHost } from "./staticHost";

const settings = { defaultColor: "canary", sounds: true, effects: true };

let browser: Browser;
let host: StaticHost;

beforeAll(async () => {
  host = await startStaticHost((cmd) => (cmd === "get_settings" ? { ok: settings } : { error: `Command ${cmd} not found` }));
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await host?.close();
});

describe("the built pages", () => {
  it.each([
    ["note.html?id=n1&m=22", "Note", "note-n1"],
    ["board.html?id=b1", "Board", "board-b1"],
    ["dashboard.html", "Dashboard", "dashboard"],
  ])("%s renders under the page policy and reaches the program", async (address, name, label) => {
    const page = await browser.newPage();
    const problems: string[] = [];
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(`console: ${message.text()}`);
    });
    page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
    const before = host.calls.length;

    await page.goto(`${host.url}/${address}`);
    await page.getByRole("heading", { name }).waitFor();
    await page.locator("pre.settings").waitFor();

    expect(JSON.parse(await page.locator("pre.settings").innerText())).toEqual(settings);
    expect(host.calls.slice(before)).toEqual([{ cmd: "get_settings", args: undefined, label }]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("loads every pen's font from the program's own files", async () => {
    const page = await browser.newPage();
    const fonts: string[] = [];
    page.on("response", (response) => {
      if (response.url().includes("/fonts/")) fonts.push(new URL(response.url()).pathname);
    });
    await page.goto(`${host.url}/note.html?id=n1`);
    await page.getByRole("heading", { name: "Note" }).waitFor();
    const loaded = await page.evaluate(async () => {
      const families = ["Caveat", "Permanent Marker", "Nothing You Could Do", "Shadows Into Light", "Homemade Apple", "Rock Salt", "Special Elite", "Architects Daughter"];
      const results = await Promise.all(families.map((f) => document.fonts.load(`20px "${f}"`, "Aa")));
      return results.map((faces) => faces.length);
    });
    expect(loaded.every((count) => count > 0)).toBe(true);
    expect(fonts.every((path) => path.startsWith("/fonts/") && path.endsWith(".woff2"))).toBe(true);
    await page.close();
  });
});
