// The library as the page holds it: the lists the program answered, kept as
// plain arrays of plain records, and everything the views derive from them,
// worked out once per answer in one pass. A record that did not change keeps
// the object the page already held, and a derived list whose notes did not
// change keeps its array, so whatever shows them has nothing to redo.
import type { NoteListItem } from "../records";

const STATUS_ORDER = ["here", "everywhere", "elsewhere", "board", "missing", "hidden"];

export interface NoteGroup {
  /** What tells the group from every other: its board, or the place its title names. */
  key: string;
  title: string;
  notes: readonly NoteListItem[];
}

export interface Library {
  byId: ReadonlyMap<string, NoteListItem>;
  /** The notes off the desktop, in creation order. */
  hidden: readonly NoteListItem[];
  /** The notes a board shows (pinned and not hidden) by board id, in creation order. */
  byBoard: ReadonlyMap<string, readonly NoteListItem[]>;
  /** The groups of the "All notes" view, in order. */
  groups: readonly NoteGroup[];
}

export const NO_NOTES: readonly NoteListItem[] = Object.freeze([]);

function statusRank(status: string): number {
  const rank = STATUS_ORDER.indexOf(status);
  return rank < 0 ? STATUS_ORDER.length : rank;
}

function groupTitle(note: NoteListItem): string {
  switch (note.status) {
    case "here":
      return "On this desktop";
    case "board":
      return `On ${note.location}`;
    case "hidden":
      return "Off the desktop";
    default:
      return note.location;
  }
}

/** Whether two lists hold the same items in the same order. */
export function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Everything the views show of the notes, in one walk over them. Groups: the
 * notes by where they show, in the order here, everywhere, elsewhere, board,
 * missing, hidden; one status keeps the notes' creation order; each status
 * gives its groups in the order their first note is met. The notes of a board
 * are grouped by the board, not by its name: two boards of one name (a restore
 * that adds a backup's boards makes them) are two groups. Lists equal to those
 * of `before` are `before`'s own.
 */
export function deriveLibrary(notes: readonly NoteListItem[], before?: Library): Library {
  const byId = new Map<string, NoteListItem>();
  const hidden: NoteListItem[] = [];
  const byBoard = new Map<string, NoteListItem[]>();
  const ranks: Map<string, { key: string; title: string; notes: NoteListItem[] }>[] = STATUS_ORDER.map(() => new Map());
  ranks.push(new Map()); // statuses the order does not know come last
  for (const note of notes) {
    byId.set(note.id, note);
    if (note.hidden) hidden.push(note);
    else if (note.boardId) {
      const shown = byBoard.get(note.boardId);
      if (shown) shown.push(note);
      else byBoard.set(note.boardId, [note]);
    }
    const title = groupTitle(note);
    const key = note.status === "board" ? `board ${note.boardId}` : `place ${title}`;
    const rank = ranks[statusRank(note.status)];
    const group = rank.get(key);
    if (group) group.notes.push(note);
    else rank.set(key, { key, title, notes: [note] });
  }
  const groups: NoteGroup[] = [];
  const earlier = new Map(before?.groups.map((group) => [group.key, group]));
  for (const rank of ranks) {
    for (const group of rank.values()) {
      const old = earlier.get(group.key);
      groups.push(old && old.title === group.title && sameItems(old.notes, group.notes) ? old : group);
    }
  }
  const keptByBoard = new Map<string, readonly NoteListItem[]>();
  for (const [board, shown] of byBoard) {
    const old = before?.byBoard.get(board);
    keptByBoard.set(board, old && sameItems(old, shown) ? old : shown);
  }
  return {
    byId,
    hidden: before && sameItems(before.hidden, hidden) ? before.hidden : hidden,
    byBoard: keptByBoard,
    groups: before && sameItems(before.groups, groups) ? before.groups : groups,
  };
}

/** Whether two records hold the same values (a nested record, such as a desktop key, compared the same way). */
export function sameRecord(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) || Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let keys = 0;
  for (const key in left) {
    keys++;
    if (!(key in right) || !sameRecord(left[key], right[key])) return false;
  }
  return Object.keys(right).length === keys;
}

/**
 * The program's new answer, with each record that did not change replaced by
 * the one held already (so that whatever shows it has nothing to redo), and
 * the held list itself when nothing changed at all.
 */
export function keepUnchanged<T extends { id: string }>(held: readonly T[], fresh: readonly T[]): readonly T[] {
  if (held.length === 0) return fresh.length === 0 ? held : fresh;
  const byId = new Map<string, T>();
  for (const record of held) byId.set(record.id, record);
  const kept: T[] = new Array(fresh.length);
  let same = held.length === fresh.length;
  for (let i = 0; i < fresh.length; i++) {
    const old = byId.get(fresh[i].id);
    kept[i] = old !== undefined && sameRecord(old, fresh[i]) ? old : fresh[i];
    if (same && kept[i] !== held[i]) same = false;
  }
  return same ? held : kept;
}
