// The editor on a note's paper. A stored document is checked against the
// note format before the editor sees it: a document the editor could not
// read would otherwise come up empty, and the first keystroke would save that
// emptiness over the user's writing.
import { Editor, type JSONContent } from "@tiptap/core";
import { docFromLines, isEmptyDoc, parseContent, plainText, type DocNode } from "./content";
import { noteExtensions, noteSchema } from "./extensions";

export interface LoadedContent {
  /** The document to show, or null for an empty note. */
  doc: DocNode | null;
  /** The stored document could not be read; `doc` holds the text recovered from it. */
  recovered: boolean;
}

/** Whether a document fits the note format (node and mark types, attributes, nesting). */
export function isValidDoc(doc: DocNode): boolean {
  try {
    noteSchema().nodeFromJSON(doc).check();
    return true;
  } catch {
    return false;
  }
}

/** Text that survives a document the editor cannot read: the stored plain text, else the document's own text. */
function recoveredText(doc: DocNode, plain: string | null | undefined): string {
  if (typeof plain === "string" && plain.trim() !== "") return plain;
  try {
    return plainText(doc);
  } catch {
    return "";
  }
}

/** Reads a note's stored content into what the editor may show. */
export function loadContent(content: string | null | undefined, plain?: string | null): LoadedContent {
  const doc = parseContent(content);
  if (!doc || isValidDoc(doc)) return { doc, recovered: false };
  const text = recoveredText(doc, plain);
  return { doc: text.trim() === "" ? null : docFromLines(text), recovered: true };
}

export interface NoteEditorOptions {
  inkSoak?: boolean;
  editable?: boolean;
  /** Called on every change of the document made in the editor. */
  onChange?: (doc: DocNode, plain: string) => void;
}

export interface NoteEditor {
  readonly tiptap: Editor;
  getJSON(): DocNode;
  /** The document as stored: compact JSON of the editor's own form. */
  getJSONText(): string;
  getPlain(): string;
  /** Replaces the whole document without reporting a change. */
  setDoc(doc: DocNode | null): void;
  /** Replaces the document with stored content, checked as on load; tells whether it had to be recovered. */
  setContent(content: string, plain?: string | null): boolean;
  setEditable(editable: boolean): void;
  isEditable(): boolean;
  /**
   * Puts the caret at the end of the writing. Only with `reveal` does the
   * writing scroll to show it, and then only the editor's own box moves.
   */
  focusEnd(reveal: boolean): void;
  hasFocus(): boolean;
  isEmpty(): boolean;
  toggleChecklist(): void;
  destroy(): void;
}

const EMPTY: JSONContent = { type: "doc", content: [{ type: "paragraph" }] };

/** Makes the editor on `host` showing `doc` (a document that passed `loadContent`). */
export function createNoteEditor(host: HTMLElement, doc: DocNode | null, options: NoteEditorOptions = {}): NoteEditor {
  let silent = false;
  const editor = new Editor({
    element: host,
    extensions: noteExtensions({ inkSoak: options.inkSoak === true }),
    content: (doc as JSONContent) ?? EMPTY,
    editable: options.editable ?? true,
    injectCSS: false,
    editorProps: {
      attributes: { class: "writing", spellcheck: "false" },
    },
    onUpdate: ({ editor: e }) => {
      if (silent) return;
      const json = e.getJSON() as DocNode;
      options.onChange?.(json, plainText(json));
    },
  });

  const api: NoteEditor = {
    tiptap: editor,
    getJSON: () => editor.getJSON() as DocNode,
    getJSONText: () => JSON.stringify(editor.getJSON()),
    getPlain: () => plainText(editor.getJSON() as DocNode),
    setDoc(next) {
      // Outside the undo history: Ctrl+Z must not bring back what another
      // window replaced.
      const node = editor.schema.nodeFromJSON((next as JSONContent) ?? EMPTY);
      const { state } = editor;
      const tr = state.tr.replaceWith(0, state.doc.content.size, node.content).setMeta("addToHistory", false);
      silent = true;
      try {
        editor.view.dispatch(tr);
      } finally {
        silent = false;
      }
    },
    setContent(content, plain) {
      const loaded = loadContent(content, plain);
      api.setDoc(loaded.doc);
      return loaded.recovered;
    },
    setEditable: (editable) => editor.setEditable(editable, false),
    isEditable: () => editor.isEditable,
    focusEnd: (reveal) => {
      // The editor's own scrolling walks up every box around the caret,
      // clipped ones too, and would shift the paper inside its window.
      editor.commands.focus("end", { scrollIntoView: false });
      if (reveal) host.scrollTop = host.scrollHeight;
    },
    hasFocus: () => editor.isFocused,
    isEmpty: () => isEmptyDoc(editor.getJSON() as DocNode),
    toggleChecklist: () => {
      editor.chain().focus().toggleTaskList().run();
    },
    destroy: () => editor.destroy(),
  };
  return api;
}
