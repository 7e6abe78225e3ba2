import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EditorView } from "@tiptap/pm/view";
import { TextSelection } from "@tiptap/pm/state";
import { plainText, type DocNode } from "../assets/editor/content";
import { createNoteEditor, loadContent, type NoteEditor } from "../assets/editor/editor";
import { noteSchema } from "../assets/editor/extensions";
import { DRY_CHECK_MS, inkSoakKey } from "../assets/editor/inkSoak";

const p = (...content: DocNode[]): DocNode => (content.length ? { type: "paragraph", content } : { type: "paragraph" });
const t = (text: string): DocNode => ({ type: "text", text });
const doc = (...content: DocNode[]): DocNode => ({ type: "doc", content });

const welcome = doc(
  p(t("Welcome")),
  {
    type: "taskList",
    content: ["one", "two"].map((text, i) => ({ type: "taskItem", attrs: { checked: i === 1 }, content: [p(t(text))] })),
  },
);

let editors: NoteEditor[] = [];
function make(start: DocNode | null, options: Parameters<typeof createNoteEditor>[2] = {}) {
  const host = document.createElement("div");
  document.body.append(host);
  const changes: [DocNode, string][] = [];
  const editor = createNoteEditor(host, start, { ...options, onChange: (d, text) => changes.push([d, text]) });
  editors.push(editor);
  return { editor, changes, view: editor.tiptap.view as EditorView, host };
}

/** Types text the way the browser hands it to the editor, input rules included. */
function type(view: EditorView, text: string) {
  for (const ch of text) {
    const { from, to } = view.state.selection;
    const handled = view.someProp("handleTextInput", (f) => f(view, from, to, ch, () => view.state.tr.insertText(ch, from, to)));
    if (!handled) view.dispatch(view.state.tr.insertText(ch, from, to));
  }
}

function caretAtEnd(view: EditorView) {
  view.dispatch(view.state.tr.setSelection(TextSelection.atEnd(view.state.doc)));
}

afterEach(() => {
  editors.forEach((e) => e.destroy());
  editors = [];
  document.body.innerHTML = "";
  vi.useRealTimers();
});

describe("the note format", () => {
  it("has exactly the nodes and marks of the stored format", () => {
    const schema = noteSchema();
    expect(Object.keys(schema.nodes).sort()).toEqual(
      ["doc", "paragraph", "text", "hardBreak", "bulletList", "orderedList", "listItem", "taskList", "taskItem"].sort(),
    );
    expect(Object.keys(schema.marks).sort()).toEqual(["bold", "italic", "strike", "underline"]);
  });
});

describe("loadContent", () => {
  const stored = JSON.stringify(welcome);
  it.each([
    ["a valid document", stored, "", welcome, false],
    ["blank content", "  ", "ignored", null, false],
    ["plain text from an older version", "a\nb", "", doc(p(t("a")), p(t("b"))), false],
    ["a heading, which notes do not have", JSON.stringify(doc({ type: "heading", content: [t("Big")] })), "Big", doc(p(t("Big"))), true],
    ["an unknown mark", JSON.stringify(doc(p({ type: "text", marks: [{ type: "link" }], text: "x" }))), "x", doc(p(t("x"))), true],
    ["a nested task item", JSON.stringify(doc({ type: "taskList", content: [{ type: "taskItem", attrs: { checked: false }, content: [p(t("a")), { type: "taskList", content: [{ type: "taskItem", content: [p(t("b"))] }] }] }] })), "a\nb", doc(p(t("a")), p(t("b"))), true],
    ["a paragraph straight in a list", JSON.stringify(doc({ type: "bulletList", content: [p(t("x"))] })), "x", doc(p(t("x"))), true],
    ["an empty document node", JSON.stringify({ type: "doc" }), "", null, true],
    ["an invalid document with no plain text", JSON.stringify(doc({ type: "heading", content: [t("Kept")] })), "", doc(p(t("Kept"))), true],
  ])("reads %s", (_name, content, plain, expected, recovered) => {
    expect(loadContent(content, plain)).toEqual({ doc: expected, recovered });
  });
});

describe("createNoteEditor", () => {
  it("stores a document as the same compact JSON it was given", () => {
    const withList = doc(p(t("x")), { type: "orderedList", attrs: { start: 3, type: null }, content: [{ type: "listItem", content: [p(t("y"))] }] });
    for (const stored of [welcome, withList]) {
      const { editor } = make(stored);
      expect(editor.getJSONText()).toBe(JSON.stringify(stored));
      expect(editor.getPlain()).toBe(plainText(stored));
    }
  });

  it("keeps no trailing paragraph after a final list", () => {
    const { editor } = make(welcome);
    expect(editor.getJSON().content!.at(-1)!.type).toBe("taskList");
  });

  it("reports changes made in the editor, not loading or replacing", () => {
    const { editor, changes, view } = make(doc(p(t("Hi"))));
    editor.setDoc(doc(p(t("From elsewhere"))));
    expect(changes).toEqual([]);
    caretAtEnd(view);
    type(view, "!");
    expect(changes).toHaveLength(1);
    expect(changes[0][1]).toBe("From elsewhere!");
    expect(JSON.stringify(changes[0][0])).toBe(editor.getJSONText());
  });

  it.each([
    [JSON.stringify(doc(p(t("fresh")))), "", "fresh", false],
    ["", "", "", false],
    ["line one\nline two", "", "line one\nline two", false],
    [JSON.stringify(doc({ type: "heading", content: [t("H")] })), "H and more", "H and more", true],
  ])("replaces the document with stored content %j", (content, plain, text, recovered) => {
    const { editor, changes } = make(doc(p(t("old"))));
    expect(editor.setContent(content, plain)).toBe(recovered);
    expect(editor.getPlain()).toBe(text);
    expect(changes).toEqual([]);
  });

  it("keeps a replaced document out of the undo history", () => {
    const { editor, view } = make(doc(p(t("old"))));
    caretAtEnd(view);
    type(view, "x");
    editor.setDoc(doc(p(t("new"))));
    editor.tiptap.commands.undo();
    expect(editor.getPlain()).not.toBe("old");
    expect(editor.getPlain()).toContain("new");
  });

  it("never wipes a stored document it cannot read on the first keystroke", () => {
    const stored = JSON.stringify(doc({ type: "heading", content: [t("Shopping")] }, p(t("milk"))));
    const loaded = loadContent(stored, "Shopping\nmilk");
    const { editor, changes, view } = make(loaded.doc);
    expect(changes).toEqual([]);
    expect(editor.getPlain()).toBe("Shopping\nmilk");
    caretAtEnd(view);
    type(view, "s");
    expect(changes).toHaveLength(1);
    expect(changes[0][1]).toBe("Shopping\nmilks");
  });

  it.each([
    ["[] ", { type: "taskList", checked: false }],
    ["[ ] ", { type: "taskList", checked: false }],
    ["[x] ", { type: "taskList", checked: true }],
    ["[X] ", { type: "paragraph" }],
    ["x[] ", { type: "paragraph" }],
    ["- ", { type: "bulletList" }],
    ["* ", { type: "bulletList" }],
    ["+ ", { type: "bulletList" }],
    ["3. ", { type: "orderedList", start: 3 }],
  ])("turns %j at the start of a line into %o", (typed, expected) => {
    const { editor, view } = make(null);
    type(view, typed);
    const first = editor.getJSON().content![0];
    expect(first.type).toBe(expected.type);
    if ("checked" in expected) expect(first.content![0].attrs).toEqual({ checked: expected.checked });
    if ("start" in expected) expect(first.attrs!.start).toBe(expected.start);
  });

  it.each([
    ["**bold** ", "bold"],
    ["__bold__ ", "bold"],
    ["*it* ", "italic"],
    ["_it_ ", "italic"],
    ["~~gone~~ ", "strike"],
  ])("turns %j into a %s mark", (typed, mark) => {
    const { editor, view } = make(null);
    type(view, typed);
    const text = editor.getJSON().content![0].content![0];
    expect(text.marks).toEqual([{ type: mark }]);
  });

  it.each([
    [{ key: "l", code: "KeyL", ctrlKey: true, shiftKey: true }, "taskList"],
    [{ key: "L", code: "KeyL", ctrlKey: true, shiftKey: true }, "taskList"],
    [{ key: "l", code: "KeyL", ctrlKey: true }, "paragraph"],
  ])("toggles a checklist with %o", (keys, expected) => {
    const { editor, view } = make(doc(p(t("milk"))));
    // Browsers report the shifted letter in `key`; the key code tells the key itself.
    const event = new KeyboardEvent("keydown", { ...keys, bubbles: true, cancelable: true });
    Object.defineProperty(event, "keyCode", { value: 76 });
    view.dom.dispatchEvent(event);
    expect(editor.getJSON().content![0].type).toBe(expected);
  });

  it("toggles a checklist at the selection and back", () => {
    const { editor } = make(doc(p(t("milk"))));
    editor.toggleChecklist();
    expect(editor.getPlain()).toBe("\n\nmilk");
    expect(editor.getJSON().content![0].type).toBe("taskList");
    editor.toggleChecklist();
    expect(editor.getJSON()).toEqual(doc(p(t("milk"))));
  });

  it("splits a ticked item into an unticked one", () => {
    const { editor, view } = make(doc({ type: "taskList", content: [{ type: "taskItem", attrs: { checked: true }, content: [p(t("a"))] }] }));
    caretAtEnd(view);
    view.dom.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    type(view, "b");
    const items = editor.getJSON().content![0].content!;
    expect(items.map((i) => i.attrs!.checked)).toEqual([true, false]);
  });

  it.each([
    [true, true, 1],
    [false, false, 0],
  ])("a click on a box while editable is %s ticks it: %s", (editable, ticked, saves) => {
    const { editor, changes, host } = make(doc({ type: "taskList", content: [{ type: "taskItem", attrs: { checked: false }, content: [p(t("a"))] }] }));
    editor.setEditable(editable);
    const box = host.querySelector<HTMLInputElement>("input[type=checkbox]")!;
    box.click();
    expect(editor.getJSON().content![0].content![0].attrs).toEqual({ checked: ticked });
    expect(box.checked).toBe(ticked);
    expect(changes).toHaveLength(saves);
  });

  it("tells empty from written and follows editable", () => {
    const { editor, host } = make(null);
    expect(editor.isEmpty()).toBe(true);
    expect(host.querySelector(".writing")!.getAttribute("spellcheck")).toBe("false");
    expect(host.querySelector("[data-placeholder]")!.getAttribute("data-placeholder")).toBe("Write something…  ☑ for a checklist");
    editor.setEditable(false);
    expect(editor.isEditable()).toBe(false);
    expect(host.querySelector("[data-placeholder]")).toBeNull();
    editor.setDoc(doc(p(t("x"))));
    expect(editor.isEmpty()).toBe(false);
  });
});

describe("focusEnd", () => {
  /** An editor on a writing box that scrolls, inside a clipped box that must never move. */
  function tall() {
    const lines = Array.from({ length: 30 }, (_, i) => p(t(`line ${i + 1}`)));
    const made = make(doc(...lines));
    const clip = document.createElement("div");
    made.host.replaceWith(clip);
    clip.append(made.host);
    Object.defineProperty(made.host, "scrollHeight", { value: 900, configurable: true });
    const scrolls: boolean[] = [];
    made.editor.tiptap.on("beforeTransaction", ({ transaction }) => scrolls.push(transaction.scrolledIntoView));
    return { ...made, clip, scrolls };
  }
  const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

  it.each([
    ["leaves the writing where it is", false, 0],
    ["scrolls the writing's own box to the caret when asked", true, 900],
  ])("puts the caret at the end and %s", async (_, reveal, scrollTop) => {
    const { editor, view, host, clip, scrolls } = tall();
    editor.focusEnd(reveal);
    await frame();
    expect(view.state.selection.from).toBe(view.state.doc.content.size - 1);
    expect(editor.hasFocus()).toBe(true);
    expect(host.scrollTop).toBe(scrollTop);
    // The view's own scrolling would move every box around the caret.
    expect(scrolls.some(Boolean)).toBe(false);
    expect(clip.scrollTop).toBe(0);
  });
});

describe("wet ink", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_700_000_000_000);
  });

  const wet = (editor: NoteEditor) => inkSoakKey.getState(editor.tiptap.state)?.find() ?? [];

  it("marks one typed character wet and dries it between 1.1 and 1.4 s", () => {
    const { editor, view, host } = make(null, { inkSoak: true });
    type(view, "a");
    expect(wet(editor)).toHaveLength(1);
    expect(host.querySelectorAll(".ink-wet")).toHaveLength(1);
    vi.advanceTimersByTime(1000);
    expect(wet(editor)).toHaveLength(1);
    vi.advanceTimersByTime(400);
    expect(wet(editor)).toHaveLength(0);
    expect(host.querySelectorAll(".ink-wet")).toHaveLength(0);
  });

  it.each([
    [120, 1],
    [121, 0],
  ])("a paste of %d characters gets %d wet marks", (length, count) => {
    const { editor } = make(null, { inkSoak: true });
    editor.tiptap.commands.insertContent("x".repeat(length));
    expect(wet(editor)).toHaveLength(count);
  });

  it("numbers wet marks and keeps them out of the stored document", () => {
    const { editor, view, host } = make(null, { inkSoak: true });
    type(view, "ab");
    const numbers = [...host.querySelectorAll(".ink-wet")].map((el) => Number(el.getAttribute("data-ink")));
    expect(numbers).toHaveLength(2);
    expect(numbers[1]).toBe(numbers[0] + 1);
    expect(editor.getJSONText()).toBe(JSON.stringify(doc(p(t("ab")))));
  });

  it("saves nothing when the ink dries", () => {
    const { changes, view } = make(null, { inkSoak: true });
    type(view, "a");
    vi.advanceTimersByTime(3000);
    expect(changes).toHaveLength(1);
  });

  it("does not undo the drying", () => {
    const { editor, view, host } = make(null, { inkSoak: true });
    type(view, "a");
    vi.advanceTimersByTime(1500);
    editor.tiptap.commands.undo();
    expect(editor.getPlain()).toBe("");
    expect(host.querySelectorAll(".ink-wet")).toHaveLength(0);
    editor.tiptap.commands.redo();
    expect(editor.getPlain()).toBe("a");
  });

  it("is off unless asked for", () => {
    const { editor, view } = make(null);
    type(view, "a");
    expect(inkSoakKey.getState(editor.tiptap.state)).toBeUndefined();
  });

  // The editor's own one-shot timers (TipTap's create event, say) run out within
  // a few milliseconds; what is still pending after that is the dry check.
  const settle = () => vi.advanceTimersByTime(50);

  it("keeps no timer while every stroke is dry, and one while some ink is wet", () => {
    const started = vi.spyOn(globalThis, "setInterval");
    const { editor, view, host } = make(welcome, { inkSoak: true });
    vi.advanceTimersByTime(5000);
    expect(vi.getTimerCount()).toBe(0);

    caretAtEnd(view);
    type(view, "ab");
    settle();
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(650);
    type(view, "c"); // more ink while the first is drying: still the one check
    settle();
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(650);
    expect(host.querySelectorAll(".ink-wet")).toHaveLength(1);
    vi.advanceTimersByTime(700);
    expect(wet(editor)).toHaveLength(0);
    expect(host.querySelectorAll(".ink-wet")).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);

    type(view, "d"); // ink after everything dried starts the check again
    vi.advanceTimersByTime(1400);
    expect(wet(editor)).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
    expect(started.mock.calls.filter(([, ms]) => ms === DRY_CHECK_MS)).toHaveLength(2);
  });

  it("stops its timer with the editor", () => {
    const { editor, view } = make(null, { inkSoak: true });
    type(view, "a");
    settle();
    expect(vi.getTimerCount()).toBe(1);
    const dispatched = vi.spyOn(view, "dispatch");
    editor.destroy();
    editors = editors.filter((e) => e !== editor);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(1500);
    expect(dispatched).not.toHaveBeenCalled();
  });
});
