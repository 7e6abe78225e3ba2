import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { DashboardLayout } from "../assets/dashboard/DashboardLayout";
import { loadNotePaper, OVERLAY_FOCUS_DELAY_MS } from "../assets/dashboard/NoteOverlay";
import { configureSounds } from "../assets/sounds";
import type { BoardListItem, Note, NoteListItem } from "../assets/records";
import { FakeProgram, makeNote, makeSettings, settle } from "./support/fakeProgram";
import { TextSelection } from "@tiptap/pm/state";
import type { Editor } from "@tiptap/core";
import { setCanvasFactory } from "../assets/notepaper/swatches";
import "./support/resizeObserver";

let program: FakeProgram;
let dispose: (() => void) | null = null;

const listed = (id: string, fields: Partial<NoteListItem> = {}): NoteListItem => ({
  ...makeNote({ id, touchedAt: Date.now() }),
  status: "here",
  location: "Desktop 1",
  ...fields,
});

function board(id: string, fields: Partial<BoardListItem> = {}): BoardListItem {
  return {
    id,
    name: "Ideas",
    emoji: "📌",
    surface: "cork",
    placement: "desktop",
    desktop: null,
    layer: "wallpaper",
    x: 0,
    y: 0,
    w: 600,
    h: 400,
    zoom: 1,
    collapsed: false,
    sort: 1,
    createdAt: 1,
    updatedAt: 1,
    noteCount: 0,
    status: "here",
    location: "Desktop 1",
    ...fields,
  };
}

interface Lists {
  notes?: NoteListItem[];
  boards?: BoardListItem[];
  trash?: Note[];
}

let lists: Required<Lists>;

async function mount(hash = "", given: Lists = {}) {
  lists = { notes: [], boards: [], trash: [], ...given };
  program
    .on("get_settings", () => makeSettings())
    .on("list_notes", () => lists.notes)
    .on("list_boards", () => lists.boards)
    .on("list_trash", () => lists.trash);
  const host = document.createElement("div");
  document.body.append(host);
  dispose = render(() => <DashboardLayout hash={hash} />, host);
  await settle();
  const text = () => host.textContent ?? "";
  const button = (name: string) =>
    [...host.querySelectorAll("button")].find((b) => b.textContent?.trim() === name) as HTMLButtonElement | undefined;
  const click = async (name: string) => {
    const found = button(name);
    if (!found) throw new Error(`no button ${name} in: ${text()}`);
    found.click();
    await settle();
  };
  const search = async (value: string) => {
    const field = host.querySelector("input.search") as HTMLInputElement;
    field.value = value;
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await settle();
  };
  const go = async (name: string) => {
    const row = [...host.querySelectorAll(".side-row")].find((r) => r.querySelector(".side-name")?.textContent === name);
    (row as HTMLButtonElement).click();
    await settle();
  };
  const main = () => host.querySelector(".main")!.textContent ?? "";
  const reloads = () => program.of("list_notes").length;
  return { host, text, main, button, click, go, search, reloads };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  program = new FakeProgram();
  setCanvasFactory(() => null);
  configureSounds({ factory: () => { throw new Error("no audio in tests"); } });
});
afterEach(() => {
  dispose?.();
  dispose = null;
  program.stop();
  document.body.innerHTML = "";
  configureSounds({});
  setCanvasFactory(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("the library", () => {
  it("shows nothing in the main area until the settings are there, then counts in the sidebar", async () => {
    let answer!: (value: unknown) => void;
    program.on("get_settings", () => new Promise((resolve) => (answer = resolve)));
    lists = { notes: [listed("a"), listed("b", { hidden: true, status: "hidden" })], boards: [board("b1", { noteCount: 4 })], trash: [makeNote({ id: "t" })] };
    program.on("list_notes", () => lists.notes).on("list_boards", () => lists.boards).on("list_trash", () => lists.trash);
    const host = document.createElement("div");
    document.body.append(host);
    dispose = render(() => <DashboardLayout hash="" />, host);
    await settle();
    expect(host.querySelector(".main")!.textContent).toBe("");
    const counts = [...host.querySelectorAll(".side-row")].map((row) => row.textContent);
    expect(counts).toEqual(["🗒️All notes2", "📥Off the desktop1", "📌Ideas4", "＋New board", "🗑️Trash1", "⚙️Settings", "❓How it works"]);
    answer(makeSettings());
    await settle();
    expect(host.querySelector("h1")!.textContent).toBe("All notes");
  });

  it.each<[string, Lists, string[], string[]]>([
    ["no notes and no boards", {}, ["No notes yet."], ["Boards"]],
    ["boards but no notes", { boards: [board("b1")] }, ["Boards", "📌 Ideas"], ["No notes yet."]],
  ])("with %s shows the right empty state", async (_name, given, shown, absent) => {
    const { main } = await mount("", given);
    for (const words of shown) expect(main()).toContain(words);
    for (const words of absent) expect(main()).not.toContain(words);
  });

  it("groups the notes by where they show, with the counted subtitle", async () => {
    const { host, text } = await mount("", {
      notes: [listed("a", { status: "elsewhere", location: "Desktop 2" }), listed("b"), listed("c", { status: "missing", location: "Its desktop is gone" })],
    });
    expect(text()).toContain("3 notes, wherever they are.");
    expect([...host.querySelectorAll("h2.group")].map((h) => h.textContent)).toEqual(["On this desktop", "Desktop 2", "Its desktop is gone"]);
  });

  it("draws a long grid's cards on the screen first and those near it once that frame is drawn", async () => {
    // Not laid out, the page's screen is the window's height: 768 px, rows of
    // one 170 px card each 200 px apart, so four rows on it and four below.
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) => frames.push(frame));
    const notes = Array.from({ length: 40 }, (_, i) => listed(`n${i}`));
    const { host } = await mount("", { notes });
    const cards = () => [...host.querySelectorAll(".note-card .writing, .note-card .empty-note")].length;
    expect(cards()).toBe(4);
    const firstCard = host.querySelector(".note-card");
    await vi.advanceTimersByTimeAsync(1000);
    expect(cards()).toBe(4); // no frame drawn yet, however long it takes
    for (const frame of frames.splice(0)) frame(performance.now());
    await vi.advanceTimersByTimeAsync(0);
    // Prepared, but the screen's cards may still be painting: the band would
    // take the machine from them. The next frame begins once they are drawn.
    expect(cards()).toBe(4);
    for (const frame of frames.splice(0)) frame(performance.now());
    await vi.advanceTimersByTimeAsync(0);
    expect(cards()).toBe(8);
    expect(host.querySelector(".note-card")).toBe(firstCard);
    expect((host.querySelector(".note-grid") as HTMLElement).style.height).toBe(`${40 * 170 + 39 * 30}px`);
  });

  it("writes note text as text, never as markup", async () => {
    const content = JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: '<img src=x onerror="alert(1)">' }] }] });
    const { host } = await mount("", { notes: [listed("a", { content })], boards: [board("b1", { name: "<b>bold</b>" })] });
    expect(host.querySelector(".writing img")).toBeNull();
    expect(host.querySelector(".writing")!.textContent).toBe('<img src=x onerror="alert(1)">');
    expect(host.querySelector(".board-tag b")).toBeNull();
    expect(host.querySelector(".board-tag")!.textContent).toContain("<b>bold</b>");
  });
});

describe("reloads", () => {
  it("gathers a burst of changes into one reload 150 ms after the last", async () => {
    const { reloads } = await mount();
    expect(reloads()).toBe(1);
    for (let i = 0; i < 5; i++) {
      program.emit("note-changed", makeNote());
      await vi.advanceTimersByTimeAsync(50);
    }
    expect(reloads()).toBe(1);
    await vi.advanceTimersByTimeAsync(99);
    expect(reloads()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(reloads()).toBe(2);
  });

  it("keeps the element of a card across a reload and redraws only what changed", async () => {
    const { host } = await mount("", { notes: [listed("a"), listed("b")] });
    const [first, second] = host.querySelectorAll(".note-card");
    lists.notes = [listed("a"), listed("b", { color: "sky" })];
    window.dispatchEvent(new Event("focus"));
    await settle();
    const after = host.querySelectorAll(".note-card");
    expect(after[0]).toBe(first);
    expect(after[1]).toBe(second);
    expect((after[1].querySelector(".paper") as HTMLElement).style.getPropertyValue("--paper")).toBe("#9FD6F9");
  });

  it("waits for a crumple to end before a scheduled reload, and drops the card after it", async () => {
    program.on("trash_note", () => null);
    const { host, reloads } = await mount("", { notes: [listed("a")] });
    (host.querySelector("button[title='Move to Trash']") as HTMLButtonElement).click();
    await settle();
    expect(host.querySelector(".sheet")!.classList.contains("crumple")).toBe(true);
    expect(program.of("trash_note")[0].args).toEqual({ id: "a" });
    program.emit("data-changed", null);
    await vi.advanceTimersByTimeAsync(300);
    expect(reloads()).toBe(1);
    lists.notes = [];
    await vi.advanceTimersByTimeAsync(180);
    expect(reloads()).toBeGreaterThanOrEqual(2);
    expect(host.querySelector(".note-card")).toBeNull();
  });
});

describe("toasts", () => {
  it("show a failed command's text for 3500 ms, and a newer one is not cut short", async () => {
    program.on("hide_note", () => Promise.reject("note a not found")).on("new_note", () => makeNote());
    const { host, click } = await mount("", { notes: [listed("a")] });
    await click("Hide");
    expect(host.querySelector("[role=status]")!.textContent).toBe("note a not found");
    await vi.advanceTimersByTimeAsync(2000);
    await click("＋ New note");
    expect(program.of("new_note")[0].args).toEqual({ boardId: null, at: null, loose: true });
    await vi.advanceTimersByTimeAsync(1600);
    expect(host.querySelector("[role=status]")!.textContent).toBe("New note — it stays in front until you click somewhere else.");
    await vi.advanceTimersByTimeAsync(1900);
    expect(host.querySelector("[role=status]")).toBeNull();
  });

  it("say where a note is when Find cannot show it", async () => {
    program.on("reveal_note", () => ({ shown: false, location: "Desktop 2" }));
    const { text, click } = await mount("", { notes: [listed("a", { status: "elsewhere", location: "Desktop 2" })] });
    await click("Find");
    expect(text()).toContain("It's on Desktop 2. Switch to that desktop to see it.");
  });
});

describe("search", () => {
  const content = (text: string) => JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

  it("searches 150 ms after typing, highlights what it found, and returns to all when emptied", async () => {
    const found = listed("a", { content: content("Buy Milk and more milk"), location: "Desktop 3" });
    program.on("search_notes", () => [found, makeNote({ id: "gone", content: content("milk") })]);
    const { host, text, search } = await mount("", { notes: [found] });
    await search("  milk ");
    expect(host.querySelector("h1")!.textContent).toBe("Search");
    await vi.advanceTimersByTimeAsync(149);
    expect(program.of("search_notes")).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(program.of("search_notes")[0].args).toEqual({ query: "milk" });
    expect(text()).toContain("2 notes matching “  milk ”");
    const cards = host.querySelectorAll(".note-card");
    expect([...cards[0].querySelectorAll("mark")].map((m) => m.textContent)).toEqual(["Milk", "milk"]);
    expect(cards[0].querySelector(".card-caption")!.textContent).toBe("Desktop 3");
    // Not in the notes list: no caption and nothing opens.
    expect(cards[1].querySelector(".card-caption")).toBeNull();
    expect(cards[1].classList.contains("openable")).toBe(false);
    await search("");
    expect(host.querySelector("h1")!.textContent).toBe("All notes");
  });

  it("leaves another view alone when the field is emptied, and navigating clears the field", async () => {
    const { host, search, go } = await mount();
    await go("Trash");
    await search(" ");
    expect(host.querySelector("h1")!.textContent).toBe("Trash");
    await search("x");
    await go("Trash");
    expect((host.querySelector("input.search") as HTMLInputElement).value).toBe("");
    expect(host.querySelector("h1")!.textContent).toBe("Trash");
  });
});

describe("the trash", () => {
  it.each([
    [1, "Delete 1 note for good?"],
    [3, "Delete 3 notes for good?"],
  ])("asks before deleting %i note(s) for good", async (n, question) => {
    const trash = Array.from({ length: n }, (_, i) => makeNote({ id: `t${i}` }));
    const { text, click, go } = await mount("", { trash });
    await go("Trash");
    await click("Empty Trash");
    expect(text()).toContain(question);
    await click("Cancel");
    expect(text()).not.toContain(question);
  });

  it("crumples every card, then empties the trash and says how many went", async () => {
    program.on("empty_trash", () => 2);
    const { host, text, click, go } = await mount("", { trash: [makeNote({ id: "t1" }), makeNote({ id: "t2" })] });
    await go("Trash");
    await click("Empty Trash");
    await click("Delete for good");
    expect([...host.querySelectorAll(".sheet")].every((s) => s.classList.contains("crumple"))).toBe(true);
    expect(program.of("empty_trash")).toEqual([]);
    lists.trash = [];
    await vi.advanceTimersByTimeAsync(480);
    expect(program.of("empty_trash")).toHaveLength(1);
    expect(text()).toContain("Deleted 2 notes for good.");
    expect(text()).toContain("Nothing in the trash.");
  });

  it("puts a note back and purges another", async () => {
    program.on("restore_note", () => null).on("purge_note", () => null);
    const { click, go } = await mount("", { trash: [makeNote({ id: "t1" })] });
    await go("Trash");
    await click("Put back");
    await click("Delete");
    expect(program.of("restore_note")[0].args).toEqual({ id: "t1" });
    expect(program.of("purge_note")[0].args).toEqual({ id: "t1" });
  });
});

describe("menus", () => {
  it("offer no hidden board to pin to", async () => {
    let items: unknown = null;
    program.on("shell:popup_menu", (args) => {
      items = args?.items;
      return null;
    });
    const { click } = await mount("", { notes: [listed("a")], boards: [board("b1", { placement: "hidden", status: "hidden" })] });
    await click("Pin ▾");
    expect(items).toEqual([{ id: "1", text: "No boards yet — make one with ＋ New board", enabled: false }]);
  });
});

describe("pages asked for", () => {
  it("scroll to the backup section 200 ms after the event, but not from the address", async () => {
    const scrolled = vi.fn(function (this: Element) {
      expect(this.id).toBe("backup");
    });
    Element.prototype.scrollIntoView = scrolled;
    const { host } = await mount("#backup");
    expect(host.querySelector(".sidebar .selected")!.textContent).toContain("Settings");
    expect(document.getElementById("backup")).not.toBeNull();
    await vi.advanceTimersByTimeAsync(500);
    expect(scrolled).not.toHaveBeenCalled();
    program.emit("dashboard-page", "backup");
    await vi.advanceTimersByTimeAsync(199);
    expect(scrolled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(scrolled).toHaveBeenCalledWith({ behavior: "smooth" });
    delete (Element.prototype as Partial<Element>).scrollIntoView;
  });

  it("go to the help page and ignore pages they do not know", async () => {
    const { host } = await mount("#trash");
    program.emit("dashboard-page", "nonsense");
    await settle();
    expect(host.querySelector(".sidebar .selected")!.textContent).toContain("All notes");
    program.emit("dashboard-page", "help");
    await settle();
    expect(host.querySelector(".sidebar .selected")!.textContent).toContain("How it works");
  });
});

describe("the note overlay", () => {
  function typeAtEnd(host: Element, text: string) {
    const editor = (host.querySelector(".overlay .ProseMirror") as unknown as { editor: Editor }).editor;
    const view = editor.view;
    view.dispatch(view.state.tr.setSelection(TextSelection.atEnd(view.state.doc)));
    view.dispatch(view.state.tr.insertText(text));
  }

  // The editor's code comes apart from the page's, once a note is opened.
  async function openFirst(host: Element) {
    (host.querySelector(".card-frame") as HTMLElement).click();
    await loadNotePaper();
    await settle();
    expect(host.querySelector(".overlay .stage")).not.toBeNull();
  }

  it("focuses the editor a moment after opening, also when its code arrives after that moment", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (run: FrameRequestCallback) => frames.push(run));
    const content = JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Milk" }] }] });
    const { host } = await mount("", { notes: [listed("a", { content, plain: "Milk" })] });
    frames.splice(0).forEach((run) => run(0));
    (host.querySelector(".card-frame") as HTMLElement).click();
    await settle();
    await vi.advanceTimersByTimeAsync(OVERLAY_FOCUS_DELAY_MS);
    await loadNotePaper();
    await settle();
    frames.splice(0).forEach((run) => run(0)); // the editor takes the focus on the next frame
    const editor = host.querySelector(".overlay .ProseMirror")!;
    expect(editor).not.toBeNull();
    expect(editor.contains(window.getSelection()?.focusNode ?? null)).toBe(true);
  });

  it.each<[string, (host: Element) => void]>([
    ["Done", (host) => ([...host.querySelectorAll(".overlay button")].find((b) => b.textContent === "Done") as HTMLElement).click()],
    ["Escape", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    ["a click on the backdrop", (host) => (host.querySelector(".overlay") as HTMLElement).click()],
  ])("saves what was typed when closed by %s, then reloads", async (_name, closeIt) => {
    program.on("update_note", (args) => ({ ...makeNote({ id: "a" }), ...(args!.patch as object) }));
    const { host, reloads } = await mount("", { notes: [listed("a", { plain: "Milk" })] });
    await openFirst(host);
    expect(host.querySelector(".overlay .stage")!.getAttribute("style")).toContain("scale(1.7)");
    typeAtEnd(host, "eggs");
    const before = reloads();
    closeIt(host);
    await settle();
    expect(program.of("update_note")).toHaveLength(1);
    expect((program.of("update_note")[0].args!.patch as { plain: string }).plain).toBe("eggs");
    expect(host.querySelector(".overlay")).toBeNull();
    expect(reloads()).toBe(before + 1);
  });

  it("flushes before trashing the note from the overlay", async () => {
    program.on("update_note", (args) => ({ ...makeNote({ id: "a" }), ...(args!.patch as object) })).on("trash_note", () => null);
    const { host } = await mount("", { notes: [listed("a")] });
    await openFirst(host);
    typeAtEnd(host, "last words");
    ([...host.querySelectorAll(".overlay button")].find((b) => b.textContent === "Move to Trash") as HTMLElement).click();
    await settle();
    expect(program.names().filter((n) => n === "update_note" || n === "trash_note")).toEqual(["update_note", "trash_note"]);
    expect(host.querySelector(".overlay")).toBeNull();
  });

  it("puts a hidden pinned note back on its board and stays open when that fails", async () => {
    let fail = true;
    program.on("show_note", () => (fail ? Promise.reject("no") : makeNote({ id: "a" })));
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const { host } = await mount("", { notes: [listed("a", { hidden: true, status: "hidden", boardId: "b1" })] });
    await openFirst(host);
    const back = () => ([...host.querySelectorAll(".overlay button")].find((b) => b.textContent === "Back on its board") as HTMLElement);
    back().click();
    await settle();
    expect(host.querySelector(".overlay")).not.toBeNull();
    expect(host.querySelector("[role=status]")).toBeNull();
    fail = false;
    back().click();
    await settle();
    expect(program.of("show_note").map((c) => c.args)).toEqual([{ id: "a", here: false }, { id: "a", here: false }]);
    expect(host.querySelector(".overlay")).toBeNull();
    errors.mockRestore();
  });
});

describe("help and welcome", () => {
  it("welcomes on a first start with the current shortcuts, and Got it goes to all notes", async () => {
    const { host } = await mount("#welcome");
    program.emit("settings-changed", makeSettings({ shortcutNew: "Super+Shift+k", shortcutPeek: "Alt+p" }));
    await settle();
    expect(host.querySelector("h1")!.textContent).toBe("Welcome to Quova Notes");
    expect(host.querySelector(".top-bar")).toBeNull();
    expect(host.querySelector(".sidebar .selected")!.textContent).toContain("How it works");
    const keys = [...host.querySelectorAll(".view-help kbd")].map((k) => k.textContent);
    expect(keys).toEqual(["Win+Shift+K", "Ctrl+Alt+D", "Ctrl+Shift+L", "Ctrl+Z", "Alt+P"]);
    ([...host.querySelectorAll("button")].find((b) => b.textContent === "Got it") as HTMLElement).click();
    await settle();
    expect(host.querySelector("h1")!.textContent).toBe("All notes");
  });

  it("shows How it works without the welcome", async () => {
    const { host } = await mount("#help");
    expect(host.querySelector("h1")!.textContent).toBe("How it works");
    expect([...host.querySelectorAll("button")].some((b) => b.textContent === "Got it")).toBe(false);
    expect(host.querySelector(".no-tray")).toBeNull();
  });

  const NO_TRAY =
    "Quova Notes keeps its icon in the tray, and nothing on this desktop shows one. Open this window any time with Ctrl+Alt+D or " +
    "by starting Quova Notes again. To quit, choose Quova Notes ▸ Quit Quova Notes in this window's menu bar.";

  it("tells on the welcome page how to reach and quit the program where no tray shows its icon", async () => {
    const { host } = await mount("#no-tray");
    expect(host.querySelector("h1")!.textContent).toBe("Welcome to Quova Notes");
    expect(host.querySelector(".no-tray h3")!.textContent).toBe("No tray on this desktop");
    expect(host.querySelector(".no-tray p")!.textContent).toBe(NO_TRAY);
    // The shortcut as set now; without one, a second start is the way in.
    program.emit("settings-changed", makeSettings({ shortcutDashboard: "Super+d" }));
    await settle();
    expect(host.querySelector(".no-tray kbd")!.textContent).toBe("Win+D");
    program.emit("settings-changed", makeSettings({ shortcutDashboard: "" }));
    await settle();
    expect(host.querySelector(".no-tray p")!.textContent).toBe(
      "Quova Notes keeps its icon in the tray, and nothing on this desktop shows one. Open this window any time by starting " +
        "Quova Notes again. To quit, choose Quova Notes ▸ Quit Quova Notes in this window's menu bar.",
    );
    // Once read, the welcome is what it always is.
    ([...host.querySelectorAll("button")].find((b) => b.textContent === "Got it") as HTMLElement).click();
    await settle();
    (host.querySelector(".sidebar .side-bottom button:last-child") as HTMLElement).click();
    await settle();
    expect(host.querySelector("h1")!.textContent).toBe("How it works");
    expect(host.querySelector(".no-tray")).toBeNull();
  });

  it("goes to that welcome when the program asks for it while open", async () => {
    const { host } = await mount("#trash");
    program.emit("dashboard-page", "no-tray");
    await settle();
    expect(host.querySelector("h1")!.textContent).toBe("Welcome to Quova Notes");
    expect(host.querySelector(".no-tray p")!.textContent).toBe(NO_TRAY);
  });
});
