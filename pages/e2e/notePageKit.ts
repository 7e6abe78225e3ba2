// Opening a note window's page in Chromium against the dev host, as the
// program would open it: its own address, its window's size, and the shell's
// own functions (window move, focus, native menus) played by the test.
import { afterAll, afterEach, beforeAll } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./browser";
import { DevHost } from "./devHost";
import type { Note } from "../assets/records";

export interface Invoked {
  cmd: string;
  args?: Record<string, unknown>;
  label: string;
}

export interface MenuItem {
  id?: string;
  text?: string;
  enabled?: boolean;
  checked?: boolean;
  items?: MenuItem[];
  separator?: boolean;
}

declare global {
  interface Window {
    __invoked: Invoked[];
    /** Picks the id to answer a native menu with; none dismisses it. */
    __chooseMenu?: (items: MenuItem[]) => string | null;
  }
}

// Runs in the page before its own scripts. Every call the page makes is
// recorded in order; "shell:" calls never reach the dev host, which has no
// windowing system of its own.
function shellStandIn() {
  const send = window.fetch.bind(window);
  window.__invoked = [];
  window.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    if (String(input).endsWith("/__quova/invoke") && typeof init?.body === "string") {
      const call = JSON.parse(init.body);
      window.__invoked.push({ cmd: call.cmd, args: call.args, label: call.label });
      if (String(call.cmd).startsWith("shell:")) {
        const answer = call.cmd === "shell:popup_menu" ? (window.__chooseMenu?.(call.args.items) ?? null) : null;
        return new Response(JSON.stringify({ ok: answer }), { headers: { "Content-Type": "application/json" } });
      }
    }
    return send(input, init);
  };
}

export interface NotePage {
  page: Page;
  label: string;
  /** Uncaught errors and errors written to the console. */
  problems: string[];
  invoked(cmd?: string): Promise<Invoked[]>;
}

/** Makes a loose note through the program and returns it. */
export function newNote(host: DevHost): Promise<Note> {
  return host.call<Note>("new_note", { boardId: null, at: null, loose: true });
}

/** Opens the page of a note's window at the window's own address and size. */
export async function openNoteWindow(
  browser: Browser,
  host: DevHost,
  id: string,
  options: { fakeClock?: boolean; beforeLoad?: (page: Page) => void } = {},
): Promise<NotePage> {
  const label = `note-${id}`;
  const opened = (await host.windows()).find((w) => w.label === label);
  if (!opened) throw new Error(`the program opened no window ${label}`);
  const page = await browser.newPage({ viewport: { width: Math.round(opened.w), height: Math.round(opened.h) } });
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  await page.addInitScript(shellStandIn);
  options.beforeLoad?.(page);
  if (options.fakeClock) {
    // Time stands still from the start; the test moves it on.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
  }
  await page.goto(`${host.url}/${opened.address}`);
  await page.locator(".ProseMirror").waitFor();
  return {
    page,
    label,
    problems,
    invoked: async (cmd) => {
      const all = await page.evaluate(() => window.__invoked);
      return cmd ? all.filter((call) => call.cmd === cmd) : all;
    },
  };
}

/** Answers the next native menus with the item whose text is given (searching submenus). */
export async function chooseFromMenus(page: Page, text: string): Promise<void> {
  await page.evaluate((wanted) => {
    const find = (items: MenuItem[]): string | null => {
      for (const item of items) {
        if (item.text === wanted && item.id) return item.id;
        const inner = item.items ? find(item.items) : null;
        if (inner) return inner;
      }
      return null;
    };
    window.__chooseMenu = find;
  }, text);
}

/** The classes of the first element the selector finds (the sheet by default). */
export function classes(page: Page, selector = ".sheet"): Promise<string[]> {
  return page.locator(selector).evaluate((el) => [...el.classList]);
}

/** Clicks into the writing and types at its very end. */
export async function typeAtEnd(page: Page, keys: string): Promise<void> {
  await page.locator(".ProseMirror").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(keys);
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
 * One dev host and one browser for a test file, and `openNote`, which opens a
 * note's window page with the page's clock standing still; pages are closed
 * after each test.
 */
export function notePages() {
  let browser: Browser;
  const hostRef: { current?: DevHost } = {};
  const open: Page[] = [];
  beforeAll(async () => {
    hostRef.current = await DevHost.start();
    browser = await launchChromium();
  });
  afterEach(async () => {
    await Promise.all(open.splice(0).map((page) => page.close()));
  });
  afterAll(async () => {
    await browser?.close();
    await hostRef.current?.stop();
  });
  return {
    /** The file's dev host, once started. */
    get host(): DevHost {
      return hostRef.current!;
    },
    openNote: async (note: Note, fakeClock = true): Promise<NotePage> => {
      const opened = await openNoteWindow(browser, hostRef.current!, note.id, { fakeClock });
      open.push(opened.page);
      return opened;
    },
  };
}
