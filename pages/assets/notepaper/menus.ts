// Native context menus. Pages describe a menu as entries that carry their own
// actions; `popupMenu` numbers them, hands the shell a plain description, and
// runs the action of the entry chosen. The note menu and its parts are built
// here for every page that shows notes.
import { api } from "../api";
import { shell, type MenuItem } from "../bridge";
import { INKS, PAPERS, PAPER_COLORS, PENS, SHAPES, TEXT_SIZES } from "../catalog";
import { penOf } from "../look";
import type { Board, DesktopItem, DesktopKey, Note, NotePatch } from "../records";
import { swatchIcon, type MenuIcon } from "./swatches";

export type Maybe<T> = T | Promise<T>;

export interface MenuEntry {
  text?: string;
  enabled?: boolean;
  accelerator?: string;
  /** Present for a check item. */
  checked?: boolean;
  icon?: MenuIcon | null;
  /** Present for a submenu; its entries may still be being made. */
  items?: Maybe<Maybe<MenuEntry>[]>;
  separator?: true;
  action?: () => void;
}

export type NoteMode = "desktop" | "board" | "dashboard";

export const SEPARATOR: MenuEntry = { separator: true };

/** Waits for every entry and submenu; a failure anywhere fails the whole menu. */
export async function resolveMenu(entries: Maybe<Maybe<MenuEntry>[]>): Promise<MenuEntry[]> {
  const list = await Promise.all(await entries);
  return Promise.all(
    list.map(async (entry) => (entry.items === undefined ? entry : { ...entry, items: await resolveMenu(entry.items) })),
  );
}

/** The shell's description of resolved entries, and the action of every id in it. */
export function describeMenu(entries: MenuEntry[]): { items: MenuItem[]; actions: Map<string, () => void> } {
  const actions = new Map<string, () => void>();
  const describe = (list: MenuEntry[]): MenuItem[] =>
    list.map((entry) => {
      if (entry.separator) return { separator: true };
      const text = entry.text ?? "";
      if (entry.items !== undefined) {
        const submenu: MenuItem = { text, items: describe(entry.items as MenuEntry[]) };
        if (entry.enabled === false) submenu.enabled = false;
        return submenu;
      }
      const id = String(actions.size + 1);
      actions.set(id, entry.action ?? (() => {}));
      const item: MenuItem = { id, text };
      if (entry.enabled === false) item.enabled = false;
      if (entry.accelerator) item.accelerator = entry.accelerator;
      if (entry.checked !== undefined) item.checked = entry.checked;
      else if (entry.icon) item.icon = entry.icon;
      return item;
    });
  return { items: describe(entries), actions };
}

/**
 * Shows the entries as a native menu at the pointer and waits until it
 * closes; the chosen entry's action runs before this resolves. A menu that
 * cannot be built is not shown (the promise rejects).
 */
export async function popupMenu(entries: Maybe<Maybe<MenuEntry>[]>): Promise<void> {
  const { items, actions } = describeMenu(await resolveMenu(entries));
  let chosen: string | null;
  menusOpen++;
  try {
    chosen = await shell.popupMenu(items);
  } finally {
    menusOpen--;
    menuClosedAt = performance.now();
  }
  if (chosen === null || chosen === undefined) return;
  actions.get(String(chosen))?.();
}

// The window gets its focus back when a native menu lets go of its grab,
// before or just after the menu's answer reaches the page: that focus is the
// menu ending, not the user coming to the note.
const MENU_FOCUS_MS = 300;
let menusOpen = 0;
let menuClosedAt = Number.NEGATIVE_INFINITY;

/** Whether one of the page's native menus is showing. */
export function menuOpen(): boolean {
  return menusOpen > 0;
}

/** Whether a native menu of this page is open or closed only a moment ago. */
export function menuFocusReturning(): boolean {
  return menuOpen() || performance.now() - menuClosedAt < MENU_FOCUS_MS;
}

const sameDesktop = (a: DesktopKey | null | undefined, b: DesktopKey) => !!a && a.display === b.display && a.uuid === b.uuid;

/** A desktop's menu text: its label, and "  (this one)" for the active one. */
const desktopText = (desktop: DesktopItem) => desktop.label + (desktop.active ? "  (this one)" : "");

/**
 * One check item per desktop: its label, "  (this one)" for the active one;
 * the record's own desktop is checked and cannot be chosen again.
 */
export async function desktopCheckItems(
  record: Pick<Note | Board, "placement" | "desktop">,
  action: (key: DesktopKey) => void,
): Promise<MenuEntry[]> {
  const desktops = await api.listDesktops();
  return desktops.map((desktop) => {
    const mine = record.placement === "desktop" && sameDesktop(record.desktop, desktop.key);
    return {
      text: desktopText(desktop),
      checked: mine,
      enabled: !mine,
      action: () => action(desktop.key),
    };
  });
}

const TICK = "  ✓";

/** The paper colours, ticked for the note's, each with its square swatch. */
export function colorItems(note: Note, patch: (p: NotePatch) => void): MenuEntry[] {
  return PAPER_COLORS.map((color) => ({
    text: color.label + (note.color === color.key ? TICK : ""),
    icon: swatchIcon(color.hex, "square"),
    action: () => patch({ color: color.key }),
  }));
}

/** Pens; an ink that was the old pen's own follows the new pen, a hand-picked ink stays. */
export function penItems(note: Note, patch: (p: NotePatch) => void): MenuEntry[] {
  const inkFollowsPen = note.ink === penOf(note.pen).ink;
  return PENS.map((pen) => ({
    text: `${pen.label}  —  ${pen.font}`,
    checked: note.pen === pen.key,
    action: () => patch(inkFollowsPen ? { pen: pen.key, ink: pen.ink } : { pen: pen.key }),
  }));
}

export function inkItems(note: Note, patch: (p: NotePatch) => void): MenuEntry[] {
  return INKS.map((ink) => ({
    text: ink.label + (note.ink === ink.key ? TICK : ""),
    icon: swatchIcon(ink.hex, "round"),
    action: () => patch({ ink: ink.key }),
  }));
}

export function textSizeItems(note: Note, patch: (p: NotePatch) => void): MenuEntry[] {
  return TEXT_SIZES.map((size) => ({
    text: size.label,
    checked: note.textSize === size.key,
    action: () => patch({ textSize: size.key }),
  }));
}

export function shapeAndPaperItems(note: Note, patch: (p: NotePatch) => void): MenuEntry[] {
  return [
    ...SHAPES.map((shape) => ({
      text: shape.label,
      checked: note.shape === shape.key,
      action: () => patch({ shape: shape.key }),
    })),
    SEPARATOR,
    ...PAPERS.map((paper) => ({
      text: `${paper.label} paper`,
      checked: note.paper === paper.key,
      action: () => patch({ paper: paper.key }),
    })),
  ];
}

/** The toolbar's pen button: pen, ink and text size. */
export function penInkSizeMenu(note: Note, patch: (p: NotePatch) => void): MenuEntry[] {
  return [
    { text: "Pen", items: penItems(note, patch) },
    { text: "Ink", items: inkItems(note, patch) },
    { text: "Text size", items: textSizeItems(note, patch) },
  ];
}

async function boardItems(note: Note, run: (act: () => Promise<unknown>) => void): Promise<MenuEntry[]> {
  const boards = (await api.listBoards()).filter((board) => board.placement !== "hidden");
  if (boards.length === 0) return [{ text: "No boards yet — make one in the Dashboard", enabled: false }];
  return boards.map((board) => ({
    text: `${board.emoji} ${board.name}  (${board.location})`,
    checked: note.boardId === board.id,
    action: () => run(() => api.pinNoteToBoard(note.id, board.id)),
  }));
}

async function moveToDesktopItems(note: Note, run: (act: () => Promise<unknown>) => void): Promise<MenuEntry[]> {
  const desktops = await api.listDesktops();
  const looseAndShown = !note.boardId && !note.hidden;
  return desktops.map((desktop) => ({
    text: desktopText(desktop),
    enabled: !(desktop.active && looseAndShown),
    action: () => run(() => api.moveNoteToDesktop(note.id, desktop.key)),
  }));
}

/** What the note menu asks of the component that opened it. */
export interface NoteMenuHandlers {
  toggleFront(): void;
  draw(): void;
  fold(): void;
  hide(): void;
  trash(): void;
  /**
   * Runs a command that changes the note, after any pending save of its
   * writing. Results go nowhere: the page hears of them through events.
   */
  run(act: () => Promise<unknown>): void;
}

/** The entries of a note's context menu, in menu order. */
export function noteMenuEntries(
  note: Note,
  patch: (p: NotePatch) => void,
  handlers: NoteMenuHandlers,
  mode: NoteMode,
): Maybe<MenuEntry>[] {
  const run = handlers.run;
  const pinned = !!note.boardId;
  const entries: Maybe<MenuEntry>[] = [
    { text: "Open Dashboard", accelerator: "Ctrl+Alt+D", action: () => run(() => api.openDashboard()) },
    SEPARATOR,
    { text: "Paper colour", items: colorItems(note, patch) },
    { text: "Pen", items: penItems(note, patch) },
    { text: "Ink", items: inkItems(note, patch) },
    { text: "Text size", items: textSizeItems(note, patch) },
    { text: "Shape & paper", items: shapeAndPaperItems(note, patch) },
    SEPARATOR,
  ];
  if (mode === "desktop") {
    entries.push(
      { text: "Keep in Front of Other Windows", checked: note.layer === "top", action: handlers.toggleFront },
      {
        text: "Show on Every Desktop",
        checked: note.placement === "all",
        action: () => run(() => api.setNoteEverywhere(note.id, note.placement !== "all")),
      },
    );
  }
  entries.push({ text: pinned ? "Move to Another Board" : "Pin to Board", items: boardItems(note, run) });
  if (pinned) entries.push({ text: "Take Off Board", action: () => run(() => api.takeNoteOffBoard(note.id)) });
  entries.push(
    { text: "Move to Desktop", items: moveToDesktopItems(note, run) },
    SEPARATOR,
    { text: "Draw on Note", action: handlers.draw },
    { text: note.collapsed ? "Unfold" : "Fold Up", action: handlers.fold },
    { text: "Duplicate", action: () => run(() => api.duplicateNote(note.id)) },
    SEPARATOR,
    note.hidden
      ? { text: "Put on This Desktop", action: () => run(() => api.showNote(note.id, true)) }
      : { text: "Hide from Desktop (keep in Dashboard)", action: handlers.hide },
    { text: "Move to Trash", action: handlers.trash },
  );
  return entries;
}

/** Builds the note's context menu afresh and pops it up. */
export function noteMenu(note: Note, patch: (p: NotePatch) => void, handlers: NoteMenuHandlers, mode: NoteMode): Promise<void> {
  return popupMenu(noteMenuEntries(note, patch, handlers, mode));
}
