// The dashboard at thousands of notes, in WebKitGTK against the dev host: a
// library seeded beforehand (build/bench/seed_library), the dashboard page
// opened in a fresh browser, and these figures, each the median of the
// rounds, printed beside its goal:
// - open -> first cards painted: from the start of the page's navigation to
//   the first frame drawn after a note card entered the page;
// - the dashboard's extra memory: the web process's PSS once the page has
//   settled, less the same with a library of no notes;
// - last key -> search list painted: from the last key typed into the search
//   field to the first frame drawn once the results' cards are in the page.
// Run by hand through bench/dashboard/run; never by the tests.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { DevHost } from "./devHost";
import { WebKitBrowser } from "./webkit/browser";
import { servedPages } from "./webkit/servedPages";

const SEEDER = resolve(process.env.QUOVA_SEEDER ?? resolve(__dirname, "../../build/bench/seed_library"));
const SIZE = { width: 1100, height: 760 };
const SEARCH_WORD = "milk";
const SETTLE_MS = 3000;
const PAINT_WAIT_MS = 180_000;
const MB = 1_000_000;

// Loaded before the page's own scripts: marks the first frame after the first
// card, and the frame after the search results arrived.
const PROBE = `(function () {
  var marks = (window.__bench = { firstCards: null, search: null });
  function afterPaint(done) {
    requestAnimationFrame(function () {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () { done(performance.now()); };
      channel.port2.postMessage(0);
    });
  }
  var cards = new MutationObserver(function () {
    if (!document.querySelector(".note-card")) return;
    cards.disconnect();
    afterPaint(function (t) { marks.firstCards = t; });
  });
  cards.observe(document, { childList: true, subtree: true });
  var lastKey = 0;
  document.addEventListener("keydown", function (event) {
    var now = performance.now();
    lastKey = event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
  }, true);
  window.__benchSearch = function (subtitle) {
    marks.search = null;
    var watcher = new MutationObserver(function () {
      var head = document.querySelector(".view-search .subtitle");
      if (!head || head.textContent !== subtitle || !document.querySelector(".view-search .note-card")) return;
      watcher.disconnect();
      afterPaint(function (t) { marks.search = { key: lastKey, painted: t }; });
    });
    watcher.observe(document, { childList: true, subtree: true, characterData: true });
  };
})();`;

function pagesWithProbe(): string {
  const copy = servedPages();
  writeFileSync(join(copy, "__e2e", "benchProbe.js"), PROBE);
  const page = join(copy, "dashboard.html");
  const html = readFileSync(page, "utf8");
  writeFileSync(page, html.replace("<head>", `<head>\n    <script src="./__e2e/benchProbe.js"></script>`));
  return copy;
}

/** Every process under `root` (its children, theirs, ...). */
function descendants(root: number): { pid: number; name: string }[] {
  const parents = new Map<number, number>();
  const names = new Map<number, string>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
      names.set(Number(entry), name);
    } catch {
      // ended meanwhile
    }
  }
  const found: { pid: number; name: string }[] = [];
  const under = (pid: number): boolean => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) if (p === root) return true;
    return false;
  };
  for (const [pid, name] of names) if (under(pid)) found.push({ pid, name });
  return found;
}

/** PSS of the browser's web processes, in bytes. */
function webProcessPss(browser: WebKitBrowser): number {
  let total = 0;
  for (const { pid, name } of descendants(browser.driverPid!)) {
    if (!name.startsWith("WebKitWebProces")) continue;
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) * 1024;
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

interface Round {
  firstCardsMs: number;
  pss: number;
  searchMs: number | null;
}

async function measure(count: number, pages: string, search: boolean): Promise<Round> {
  const dataDir = mkdtempSync(join(tmpdir(), "quova-dashboard-bench-"));
  execFileSync(SEEDER, [dataDir, String(count)]);
  const host = await DevHost.start({ pages, dataDir });
  const browser = await WebKitBrowser.launch();
  try {
    const page = browser.page;
    await page.goto(`${host.url}/dashboard.html`, { size: SIZE });
    const end = Date.now() + PAINT_WAIT_MS;
    let firstCards: number | null = null;
    while (firstCards === null && count > 0) {
      if (Date.now() > end) throw new Error(`no card painted within ${PAINT_WAIT_MS} ms`);
      await sleep(100);
      firstCards = await page.run<number | null>("return window.__bench.firstCards;");
    }
    if (count === 0) await page.locator(".view h1").waitFor();
    await sleep(SETTLE_MS);
    const pss = webProcessPss(browser);
    let searchMs: number | null = null;
    if (search) {
      const results = await host.call<unknown[]>("search_notes", { query: SEARCH_WORD });
      const subtitle = `${results.length} note${results.length === 1 ? "" : "s"} matching “${SEARCH_WORD}”`;
      await page.run("window.__benchSearch(arguments[0]);", subtitle);
      await page.locator("input.search").click();
      await page.keyboard.type(SEARCH_WORD);
      const until = Date.now() + PAINT_WAIT_MS;
      for (;;) {
        const mark = await page.run<{ key: number; painted: number } | null>("return window.__bench.search;");
        if (mark) {
          searchMs = mark.painted - mark.key;
          break;
        }
        if (Date.now() > until) throw new Error("the search results never painted");
        await sleep(50);
      }
    }
    return { firstCardsMs: firstCards ?? 0, pss, searchMs };
  } finally {
    await browser.close();
    await host.stop();
  }
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function report(name: string, value: number, unit: string, goal: number, all: number[]): void {
  const shown = (v: number) => (unit === "MB" ? `+${v.toFixed(0)} MB` : `${v.toFixed(0)} ms`);
  const verdict = value <= goal ? "met" : "not met";
  console.log(`${name}: ${shown(value)} (goal <= ${shown(goal)}) - ${verdict}   [rounds: ${all.map(shown).join(", ")}]`);
}

async function main(): Promise<void> {
  const args = process.argv.slice(2);
  const option = (name: string, fallback: string) => {
    const at = args.indexOf(name);
    return at >= 0 && args[at + 1] ? args[at + 1] : fallback;
  };
  const rounds = Number(option("--rounds", "3"));
  const counts = option("--counts", "1000,10000").split(",").map(Number);
  const pages = pagesWithProbe();
  const results = new Map<number, Round[]>();
  try {
    for (let round = 0; round < rounds; round++) {
      for (const count of [0, ...counts]) {
        const result = await measure(count, pages, count > 0);
        console.log(
          `round ${round + 1}, ${count} notes: first cards ${result.firstCardsMs.toFixed(0)} ms, ` +
            `web process PSS ${(result.pss / MB).toFixed(0)} MB` +
            (result.searchMs === null ? "" : `, search ${result.searchMs.toFixed(0)} ms`),
        );
        results.set(count, [...(results.get(count) ?? []), result]);
      }
    }
  } finally {
    rmSync(pages, { recursive: true, force: true });
  }
  const empty = median(results.get(0)!.map((r) => r.pss));
  console.log("");
  for (const count of counts) {
    const runs = results.get(count)!;
    const label = count.toLocaleString("en");
    const paintGoal = count >= 10_000 ? 500 : 300;
    const paints = runs.map((r) => r.firstCardsMs);
    report(`open -> first cards painted, ${label} notes`, median(paints), "ms", paintGoal, paints);
    const extra = runs.map((r) => (r.pss - empty) / MB);
    report(`dashboard's extra memory, ${label} notes`, median(extra), "MB", 60, extra);
    const searches = runs.map((r) => r.searchMs!);
    report(`last key -> search list painted, ${label} notes`, median(searches), "ms", 250, searches);
  }
  console.log(`(web process PSS with no notes: ${(empty / MB).toFixed(0)} MB; list_notes as a page call: build/bench/store_bench)`);
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);
