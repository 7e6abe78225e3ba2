// Opening a note window's page in WebKitGTK against the dev host, as the
// program would open it: its own address, its window's size, and the shell's
// own functions (window move, focus, native menus) played by the test.
import { expect } from "vitest";
import type { DevHost } from "./devHost";
import { webkitPages, type Invoked, type OpenOptions, type WebKitPage } from "./webkitKit";
import type { Note } from "../assets/records";

export { chooseFromMenus } from "./webkitKit";

export interface NotePage {
  page: WebKitPage;
  label: string;
  /** Uncaught errors and errors written to the console. */
  problems(): Promise<string[]>;
  invoked(cmd?: string): Promise<Invoked[]>;
}

/** Makes a loose note through the program and returns it. */
export function newNote(host: DevHost): Promise<Note> {
  return host.call<Note>("new_note", { boardId: null, at: null, loose: true });
}

/** The classes of the first element the selector finds (the sheet by default). */
const paragraphDoc = (text: string) =>
  JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

/** A new note holding one line of writing, as the program stores it. */
export async function writtenNote(host: DevHost, text: string): Promise<Note> {
  const note = await newNote(host);
  return host.call<Note>("update_note", { id: note.id, patch: { content: paragraphDoc(text), plain: text } });
}

export function classes(page: WebKitPage, selector = ".sheet"): Promise<string[]> {
  return page.locator(selector).evaluate((el) => [...el.classList]);
}

/** Clicks into the writing and types at its very end. */
export async function typeAtEnd(page: WebKitPage, keys: string): Promise<void> {
  await page.locator(".ProseMirror").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(keys);
}

/** Waits until no animation or transition runs in the page (they run in real time). */
export async function settled(page: WebKitPage): Promise<void> {
  await expect
    .poll(() => page.evaluate(() => document.getAnimations().filter((a) => a.playState === "running").length), { timeout: 5000 })
    .toBe(0);
}

/** Waits until the program holds a note that passes the check, and returns it. */
export async function storedNote(host: DevHost, id: string, check: (note: Note) => boolean): Promise<Note> {
  for (let attempt = 0; attempt < 200; attempt++) {
    const note = await host.call<Note>("get_note", { id });
    if (check(note)) return note;
    await new Promise((ok) => setTimeout(ok, 25));
  }
  throw new Error(`note ${id} never reached the expected state: ${JSON.stringify(await host.call("get_note", { id }))}`);
}

/**
 * One dev host and one WebKitGTK browser for a test file, and `openNote`,
 * which opens a note's window page (its clock standing still unless asked
 * otherwise) at the size of the window the program opened for it, and
 * returns once the page hears the program's announcements.
 */
export function notePages() {
  const kit = webkitPages();
  return {
    get host(): DevHost {
      return kit.host;
    },
    /** Opens a page address as it is given, for an address the program would make elsewhere. */
    open: (address: string, options: OpenOptions = {}): Promise<WebKitPage> => kit.open(address, options),
    openNote: async (note: Note, fakeClock = true): Promise<NotePage> => {
      const label = `note-${note.id}`;
      const opened = (await kit.host.windows()).find((w) => w.label === label);
      if (!opened) throw new Error(`the program opened no window ${label}`);
      const page = await kit.open(opened.address, {
        size: { width: Math.round(opened.w), height: Math.round(opened.h) },
        fakeClock,
      });
      await page.locator(".ProseMirror").waitFor();
      await page.eventsOpen();
      return { page, label, problems: () => page.problems(), invoked: (cmd) => page.invoked(cmd) };
    },
  };
}
