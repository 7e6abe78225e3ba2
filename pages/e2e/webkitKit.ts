// Browser tests in WebKitGTK, the engine of the app's windows: one dev host
// and one browser per test file, the page's calls recorded, the shell's own
// functions played, the page's clock stepped.
import { rmSync } from "node:fs";
import { afterAll, afterEach, beforeAll } from "vitest";
import { DevHost } from "./devHost";
import { WebKitBrowser } from "./webkit/browser";
import type { WebKitPage } from "./webkit/page";
import { servedPages } from "./webkit/servedPages";

export type { Invoked, Locator, WebKitPage } from "./webkit/page";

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
    __invoked: import("./webkit/page").Invoked[];
    __problems: string[];
    /** Picks the id to answer a native menu with; none dismisses it. */
    __chooseMenu?: (items: MenuItem[]) => string | null;
    __clock?: { runFor(ms: number): void };
  }
}

export interface OpenOptions {
  /** The page's viewport, as the program's window would give it. */
  size?: { width: number; height: number };
  /** Time in the page stands still from its first script; `page.clock.runFor` moves it. */
  fakeClock?: boolean;
}

/**
 * Starts a dev host and a WebKitGTK browser for the test file; `open` shows a
 * page of the dev host (e.g. "board.html?id=…") in the browser's one window.
 * After each test the window goes blank, so the page's subscriptions end.
 * `home` is the home folder the dev host sees (see DevHost.start).
 */
export function webkitPages(options: { home?: string } = {}) {
  const state: { host?: DevHost; browser?: WebKitBrowser; pages?: string; firstWindow?: string } = {};
  beforeAll(async () => {
    state.pages = servedPages();
    const [host, browser] = await Promise.allSettled([DevHost.start({ pages: state.pages, home: options.home }), WebKitBrowser.launch()]);
    if (host.status === "fulfilled") state.host = host.value;
    if (browser.status === "fulfilled") state.browser = browser.value;
    if (host.status === "rejected") throw host.reason;
    if (browser.status === "rejected") throw browser.reason;
    state.firstWindow = await state.browser!.page.currentWindow();
  });
  afterEach(async () => {
    if (state.firstWindow) await state.browser?.page.closeOtherWindows(state.firstWindow);
    await state.browser?.page.goto("about:blank");
  });
  afterAll(async () => {
    await state.browser?.close();
    await state.host?.stop();
    if (state.pages) rmSync(state.pages, { recursive: true, force: true });
  });
  return {
    get host(): DevHost {
      return state.host!;
    },
    get page(): WebKitPage {
      return state.browser!.page;
    },
    open: async (address: string, options: OpenOptions = {}): Promise<WebKitPage> => {
      const page = state.browser!.page;
      await page.goto(`${state.host!.url}/${address}`, options);
      return page;
    },
  };
}

/** Answers the next native menus with the item whose text is given (searching submenus). */
export async function chooseFromMenus(page: WebKitPage, text: string): Promise<void> {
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
