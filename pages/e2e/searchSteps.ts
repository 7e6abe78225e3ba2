// Where a search's time goes after the last key, in WebKitGTK against the dev
// host on a seeded library (build/bench/seed_library): the answer back, the
// results in the page, the frame begun, the frame's own work on the page's
// thread, and the time until the next frame may begin (the engine starts it
// once the frame has been painted). Medians of ROUNDS searches, alternating
// two common words, each from an empty result list. Each variant switches
// one of the card's effects off with an injected style, to weigh what it
// costs; none of them is a look the product may take. Run by hand:
//
//   cd pages && npx vite build && COUNT=10000 ROUNDS=8 VARIANTS=base,noShadow npx vite-node e2e/searchSteps.ts
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { DevHost } from "./devHost";
import { WebKitBrowser } from "./webkit/browser";
import { servedPages } from "./webkit/servedPages";

const SEEDER = resolve(process.env.QUOVA_SEEDER ?? resolve(__dirname, "../../build/bench/seed_library"));
const SIZE = { width: 1100, height: 760 };

const PROBE = `(function () {
  var log = (window.__probe = { key: 0, reply: 0, dom: 0, raf: 0, end: 0, next: 0, want: "" });
  document.addEventListener("keydown", function () { log.key = performance.now(); }, true);
  var text0 = Response.prototype.text;
  Response.prototype.text = function () {
    return text0.call(this).then(function (t) { if (t.length > 2000) log.reply = performance.now(); return t; });
  };
  new MutationObserver(function () {
    var head = document.querySelector(".view-search .subtitle");
    if (!log.want || log.dom || !head || head.textContent !== log.want || !document.querySelector(".view-search .note-card")) return;
    log.dom = performance.now();
    requestAnimationFrame(function () {
      log.raf = performance.now();
      var c = new MessageChannel();
      c.port1.onmessage = function () {
        log.end = performance.now();
        requestAnimationFrame(function () { log.next = performance.now(); });
      };
      c.port2.postMessage(0);
    });
  }).observe(document, { childList: true, subtree: true, characterData: true });
})();`;

const VARIANTS: Record<string, string> = {
  base: "",
  noNoise: ".note-card .paper { background: var(--paper) !important; }",
  noShadow: ".note-card .sheet { box-shadow: none !important; }",
  noFilter: ".note-card .paper { filter: none !important; }",
  noTilt: ".note-card .sheet { transform: none !important; }",
  noWriting: ".note-card .writing { visibility: hidden !important; }",
  noScale: ".note-card .card-note { transform: none !important; }",
  noPseudo: ".note-card .paper::before, .note-card .paper::after { display: none !important; }",
  noDoodle: ".note-card .doodle { display: none !important; }",
  bare: ".note-card .sheet { box-shadow: none !important; transform: none !important } .note-card .paper { background: var(--paper) !important; filter: none !important }",
};

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

async function main() {
  const count = Number(process.env.COUNT ?? "10000");
  const rounds = Number(process.env.ROUNDS ?? "6");
  const variants = (process.env.VARIANTS ?? Object.keys(VARIANTS).join(",")).split(",");
  const dataDir = mkdtempSync(join(tmpdir(), "quova-probe-"));
  execFileSync(SEEDER, [dataDir, String(count)]);
  const pages = servedPages();
  const host = await DevHost.start({ pages, dataDir });
  const browser = await WebKitBrowser.launch();
  try {
    await searchRounds(browser, host, rounds, variants);
  } finally {
    await browser.close();
    await host.stop();
    rmSync(dataDir, { recursive: true, force: true });
    rmSync(pages, { recursive: true, force: true });
  }
}

async function searchRounds(browser: WebKitBrowser, host: DevHost, rounds: number, variants: string[]) {
  const page = browser.page;
  await page.goto(`${host.url}/dashboard.html`, { size: SIZE });
  await page.locator(".note-card").waitFor();
  await page.run(PROBE);
  await sleep(2000);
  const words = ["milk", "dentist"];
  const expected = new Map<string, string>();
  for (const w of words) {
    const n = (await host.call<unknown[]>("search_notes", { query: w })).length;
    expected.set(w, `${n} note${n === 1 ? "" : "s"} matching “${w}”`);
  }
  await page.locator("input.search").click();
  for (const variant of variants) {
    await page.run(
      "let s = document.getElementById('probe-style'); if (!s) { s = document.createElement('style'); s.id = 'probe-style'; document.head.append(s); } s.textContent = arguments[0];",
      VARIANTS[variant],
    );
    const rows: number[][] = [];
    for (let r = 0; r < rounds; r++) {
      const word = words[r % 2];
      await page.run("window.__probe.want = '';");
      await page.keyboard.press("Control+a");
      await page.keyboard.type("qqqq");
      for (let i = 0; i < 200; i++) {
        const empty = await page.run<boolean>("const h = document.querySelector('.view-search .subtitle'); return !!h && h.textContent.startsWith('0 notes matching') && !document.querySelector('.view-search .note-card');");
        if (empty) break;
        await sleep(25);
      }
      await sleep(400);
      await page.run("Object.assign(window.__probe, { key: 0, reply: 0, dom: 0, raf: 0, end: 0, next: 0, want: arguments[0] });", expected.get(word));
      await page.keyboard.press("Control+a");
      await page.keyboard.type(word);
      for (let i = 0; i < 200; i++) {
        const done = await page.run<boolean>("return window.__probe.next > 0;");
        if (done) break;
        await sleep(25);
      }
      const p = await page.run<Record<string, number>>("return window.__probe;");
      if (!p.next) continue;
      rows.push([p.reply - p.key, p.dom - p.reply, p.raf - p.dom, p.end - p.raf, p.next - p.end, p.end - p.key]);
      await sleep(600);
    }
    const med = (i: number) => {
      const v = rows.map((row) => row[i]).sort((a, b) => a - b);
      return v.length ? v[Math.floor(v.length / 2)].toFixed(0) : "-";
    };
    console.log(
      `${variant.padEnd(10)} key->reply ${med(0)}  reply->dom ${med(1)}  dom->raf ${med(2)}  frame ${med(3)}  ->next raf ${med(4)}  key->frame end ${med(5)}  (n=${rows.length})`,
    );
  }
}

main().then(
  () => process.exit(0),
  (e) => {
    console.error(e);
    process.exit(1);
  },
);
