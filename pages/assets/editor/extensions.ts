// The editing features of a note: exactly the nodes and marks of the stored
// format, plus the keymaps, cursors and undo that make them pleasant to use.
import { Extension, getSchema, wrappingInputRule, type AnyExtension } from "@tiptap/core";
import Bold from "@tiptap/extension-bold";
import Document from "@tiptap/extension-document";
import HardBreak from "@tiptap/extension-hard-break";
import Italic from "@tiptap/extension-italic";
import { BulletList, ListItem, ListKeymap, OrderedList, TaskItem, TaskList } from "@tiptap/extension-list";
import Paragraph from "@tiptap/extension-paragraph";
import Strike from "@tiptap/extension-strike";
import Text from "@tiptap/extension-text";
import Underline from "@tiptap/extension-underline";
import { Dropcursor, Gapcursor, Placeholder, UndoRedo } from "@tiptap/extensions";
import type { Schema } from "@tiptap/pm/model";
import { InkSoak } from "./inkSoak";

export const PLACEHOLDER = "Write something…  ☑ for a checklist";

/** "[]", "[ ]" or "[x]" and a space at the start of a line. */
export const checklistInput = /^\[( |x)?\] $/;

const ChecklistItem = TaskItem.extend({
  addInputRules() {
    return [
      wrappingInputRule({
        find: checklistInput,
        type: this.type,
        getAttributes: (match) => ({ checked: match[1] === "x" }),
      }),
    ];
  },
}).configure({ nested: false });

export const ChecklistShortcut = Extension.create({
  name: "checklistShortcut",
  addKeyboardShortcuts() {
    return { "Mod-Shift-l": () => this.editor.commands.toggleTaskList() };
  },
});

/** The nodes and marks, which alone decide what a stored document may hold. */
function formatExtensions(): AnyExtension[] {
  return [Document, Paragraph, Text, HardBreak, Bold, Italic, Strike, Underline, BulletList, OrderedList, ListItem, TaskList, ChecklistItem];
}

export function noteExtensions(options: { inkSoak: boolean }): AnyExtension[] {
  const extensions: AnyExtension[] = [
    ...formatExtensions(),
    ListKeymap,
    Dropcursor,
    Gapcursor,
    UndoRedo,
    Placeholder.configure({ placeholder: PLACEHOLDER, showOnlyWhenEditable: true, showOnlyCurrent: true }),
    ChecklistShortcut,
  ];
  if (options.inkSoak) extensions.push(InkSoak);
  return extensions;
}

let schema: Schema | null = null;

/** The schema every stored document is checked against before it is shown. */
export function noteSchema(): Schema {
  if (!schema) schema = getSchema(formatExtensions());
  return schema;
}
