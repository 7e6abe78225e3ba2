// The dashboard's search in WebKitGTK against the dev host, where it meets the
// user's hands: keys typed into a dashboard that has just opened.
import { describe, expect, it } from "vitest";
import type { DevHost } from "./devHost";
import { webkitPages, type WebKitPage } from "./webkitKit";
import type { Note } from "../assets/records";

const kit = webkitPages();
const SIZE = { width: 1100, height: 760 };

const doc = (text: string) =>
  JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

async function writtenNote(host: DevHost, text: string): Promise<Note> {
  const note = await host.call<Note>("new_note", { boardId: null, at: null, loose: true });
  return host.call<Note>("update_note", { id: note.id, patch: { content: doc(text), plain: text } });
}

const fieldText = (page: WebKitPage) => page.locator("input.search").evaluate((field) => (field as HTMLInputElement).value);
const subtitle = (page: WebKitPage) => page.locator(".view-search .subtitle").innerText();

describe("keys typed at once", () => {
  it.each([
    ["the library", "", "quince", "quince"],
    ["the help page, which keeps its keys for scrolling", "#help", "quince", ""],
  ])("into a dashboard just opened on %s", async (_name, fragment, typed, searched) => {
    await writtenNote(kit.host, "quince jam");
    const page = await kit.open(`dashboard.html${fragment}`, { size: SIZE });
    // No click first: the user opened the window and types.
    await page.keyboard.type(typed);
    expect(await fieldText(page)).toBe(searched);
    if (searched !== "") await expect.poll(() => subtitle(page)).toBe(`1 note matching “${searched}”`);
    expect(await page.problems()).toEqual([]);
  });
});
