// Opening a note window's page in Chromium against the dev host, as the
// program would open it: its own address, its window's size, and the shell's
// own functions (window move, focus, native menus) played by the test.
import type { Browser, Page } from "playwright-core";
import type { DevHost } from "./devHost";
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
