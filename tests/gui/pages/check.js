// Drives the shell's page side from inside a real web view and reports what
// it saw through the channel itself.
const boot = window.__QUOVA__;
const results = [];
const events = [];

function check(name, ok, detail) {
  results.push({ name, ok: !!ok, detail: String(detail === undefined ? "" : detail) });
}
function raw(message) {
  return window.webkit.messageHandlers.quova.postMessage(JSON.stringify(message));
}
async function call(cmd, args) {
  const text = await raw(args === undefined ? { key: boot.key, cmd } : { key: boot.key, cmd, args });
  check("reply to " + cmd + " is a string", typeof text === "string", typeof text);
  return JSON.parse(text);
}

window.__quovaEvent = (name, payload) => {
  events.push([name, JSON.parse(payload)]);
  if (name === "last") finish();
};

async function run() {
  check("bootstrap key and label", boot && boot.key.length === 20 && boot.label === "check-main", JSON.stringify(boot));
  check("inline script refused by the page policy", window.inlineRan === undefined, window.inlineRan);

  const args = { a: [1, "x"], s: "é\"\\ </script>" };
  let r = await call("echo", args);
  check("sync call answers ok with the result", JSON.stringify(r) === JSON.stringify({ ok: args }), JSON.stringify(r));

  r = await call("echo");
  check("absent arguments arrive as null", JSON.stringify(r) === '{"ok":null}', JSON.stringify(r));

  const wrong = await raw({ key: boot.key.slice(1) + "x", cmd: "echo", args: {} });
  check("wrong key refused", wrong === '{"error":"invalid invoke key"}', wrong);

  r = await call("nope");
  check("unknown command", r.error === "Command nope not found", JSON.stringify(r));

  r = await call("slow_echo", { v: 5 });
  check("async call answered from a worker", r.ok && r.ok.v === 5 && r.ok.thread === "worker", JSON.stringify(r));

  r = await call("failing");
  check("error text with its chain", r.error === "loading: broken", JSON.stringify(r));

  r = await call("shell:focus", {});
  check("shell:focus answers null", r.ok === null && "ok" in r, JSON.stringify(r));

  r = await call("shell:start_move", {});
  check("shell:start_move answers null", r.ok === null && "ok" in r, JSON.stringify(r));

  r = await call("shell:popup_menu", { items: [{ text: "no id" }] });
  check("bad menu refused", typeof r.error === "string" && r.error.startsWith("invalid menu: "), JSON.stringify(r));

  const menu = {
    items: [
      { id: "a", text: "A", accelerator: "Ctrl+A" },
      { separator: true },
      { id: "b", text: "B", checked: true },
      { id: 7, text: "Seven", icon: { width: 1, height: 1, rgba: "/wAA/w==" } },
      { text: "More", items: [{ id: "c", text: "C" }] },
    ],
  };
  let open = call("shell:popup_menu", menu);
  r = await call("pick_menu_item", { index: 2 });
  check("a menu was shown", r.ok === true, JSON.stringify(r));
  r = await open;
  check("menu answers the chosen item's id", r.ok === "b", JSON.stringify(r));
  open = call("shell:popup_menu", menu);
  await call("pick_menu_item", { index: 3 });
  r = await open;
  check("menu answers a number id as a number", r.ok === 7, JSON.stringify(r));
  open = call("shell:popup_menu", menu);
  await call("pick_menu_item", { index: -1 });
  r = await open;
  check("a dismissed menu answers null", r.ok === null && "ok" in r, JSON.stringify(r));

  const page = await fetch("quova://app/check.html");
  check("content type of a page", (page.headers.get("content-type") || "").startsWith("text/html"),
        page.headers.get("content-type"));
  check("content security policy header", (page.headers.get("content-security-policy") || "").includes("script-src 'self'"),
        page.headers.get("content-security-policy"));
  const script = await fetch("quova://app/check.js");
  check("content type of a script", (script.headers.get("content-type") || "").startsWith("text/javascript"),
        script.headers.get("content-type"));
  const missing = await fetch("quova://app/none.html");
  check("missing file is 404", missing.status === 404, missing.status);

  check("new windows refused", window.open("https://example.com/") === null, "window.open gave a window");
  try {
    location.href = "file:///etc/hostname";
  } catch (e) {
    // refused either way
  }

  r = await call("emit", {});
  check("emit answered", "ok" in r, JSON.stringify(r));
}

let finished = false;
async function finish() {
  if (finished) return;
  finished = true;
  const expected = [];
  for (let n = 0; n < 10; n++) expected.push(["e", { n }]);
  expected.push(["last", null]);
  check("events arrive in order, only those for this window", JSON.stringify(events) === JSON.stringify(expected),
        JSON.stringify(events));
  check("page still the same after a refused navigation", location.href === "quova://app/check.html", location.href);
  await raw({ key: boot.key, cmd: "report", args: { results } });
}

// A press of the first button starts the system's window move, as a note's top strip does.
let moving = false;
let heldMoveTold = false;
document.addEventListener("mousedown", async (event) => {
  if (event.button !== 0) return;
  moving = true;
  heldMoveTold = false;
  await raw({ key: boot.key, cmd: "shell:start_move", args: {} });
  await raw({ key: boot.key, cmd: "drag_started" });
});
// Until the pointer travels, the move is not begun: the page keeps hearing
// the pointer, with the button down.
document.addEventListener("mousemove", (event) => {
  if (!moving || heldMoveTold || (event.buttons & 1) === 0) return;
  heldMoveTold = true;
  raw({ key: boot.key, cmd: "held_move" });
});
// The window manager keeps the real release; the page must still hear one, or
// it would take its next press for a move of a button held down.
document.addEventListener("mouseup", (event) => {
  if (!moving || event.button !== 0) return;
  moving = false;
  raw({ key: boot.key, cmd: "move_released" });
});

run().catch((e) => {
  check("page script ran through", false, e && e.stack ? e.stack : e);
  finish();
});
