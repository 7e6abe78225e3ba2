// The board's geometry, kept free of the page so it can be checked alone:
// board units, the order notes are stacked in, where strings run, when a
// dragged note leaves the window and what size a corner drag asks for.
import { YARNS } from "../catalog";
import { shapeOf, shownScale } from "../look";
import type { Link, Note } from "../records";

export interface Point {
  x: number;
  y: number;
}

/** A board's zoom; a board without a usable one is drawn at 1. */
export function zoomOf(board: { zoom: number } | null | undefined): number {
  const zoom = board?.zoom;
  return typeof zoom === "number" && Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

/** A point of the window's client area in board units. */
export function toBoardUnits(clientX: number, clientY: number, zoom: number): Point {
  return { x: clientX / zoom, y: clientY / zoom };
}

/** A pinned note's size on the board, in board units. */
export function noteSize(note: Pick<Note, "shape" | "scale" | "collapsed">): { width: number; height: number } {
  const shape = shapeOf(note.shape);
  const scale = shownScale(note);
  return { width: shape.width * scale, height: shape.height * scale };
}

/**
 * `previous` without the ids that are not in `keep`, then the ids of `fresh`
 * that are not in it yet, in their own order.
 */
export function mergeOrder(previous: readonly string[], keep: Iterable<string>, fresh: readonly string[]): string[] {
  const kept = new Set(keep);
  const order = previous.filter((id) => kept.has(id));
  const seen = new Set(order);
  for (const id of fresh) {
    if (seen.has(id)) continue;
    seen.add(id);
    order.push(id);
  }
  return order;
}

/**
 * The stacking order after a load: the ids still on the board or leaving it
 * keep their places, notes new to the page go on top in the order given.
 */
export function orderAfterLoad(previous: readonly string[], notes: readonly Note[], leaving: readonly Note[]): string[] {
  const ids = notes.map((note) => note.id);
  return mergeOrder(previous, [...ids, ...leaving.map((note) => note.id)], ids);
}

/** The order with `id` moved to the top (the end). */
export function raise(order: readonly string[], id: string): string[] {
  return [...order.filter((other) => other !== id), id];
}

/** The board's notes, then the leaving notes a reload has already dropped. */
export function allNotes(notes: readonly Note[], leaving: readonly Note[]): Note[] {
  const ids = new Set(notes.map((note) => note.id));
  return [...notes, ...leaving.filter((note) => !ids.has(note.id))];
}

/** Notes bottom first; a note missing from the stacking order goes under all the others. */
export function drawingOrder(notes: readonly Note[], order: readonly string[]): Note[] {
  const rank = (note: Note) => order.indexOf(note.id);
  return notes
    .map((note, position) => ({ note, position }))
    .sort((a, b) => rank(a.note) - rank(b.note) || a.position - b.position)
    .map(({ note }) => note);
}

/** Where a note's strings are tied: the middle of its top edge, 3 units down. */
export function anchorOf(note: Pick<Note, "shape" | "scale" | "collapsed">, at: Point): Point {
  return { x: at.x + noteSize(note).width / 2, y: at.y + 3 };
}

export const MAX_SAG = 80;

/** How far a string between two points hangs down in its middle. */
export function sagOf(a: Point, b: Point): number {
  return Math.min(MAX_SAG, 14 + 0.13 * Math.hypot(b.x - a.x, b.y - a.y));
}

/** The SVG path of a string hanging from a to b. */
export function stringPath(a: Point, b: Point): string {
  const cx = (a.x + b.x) / 2;
  const cy = (a.y + b.y) / 2 + sagOf(a, b);
  return `M ${a.x} ${a.y} Q ${cx} ${cy} ${b.x} ${b.y}`;
}

/** A string's colour; anything but a known yarn draws red. */
export function yarnHex(color: string | null | undefined): string {
  return (YARNS.find((yarn) => yarn.key === color) ?? YARNS[0]).hex;
}

export interface DrawnString {
  link: Link;
  path: string;
  hex: string;
}

/**
 * The strings to draw: only those whose two notes are both shown, each
 * running between the places its notes are drawn at.
 */
export function drawnStrings(links: readonly Link[], notes: readonly Note[], placeOf: (note: Note) => Point): DrawnString[] {
  const byId = new Map(notes.map((note) => [note.id, note]));
  const out: DrawnString[] = [];
  for (const link of links) {
    const a = byId.get(link.a);
    const b = byId.get(link.b);
    if (!a || !b) continue;
    out.push({ link, path: stringPath(anchorOf(a, placeOf(a)), anchorOf(b, placeOf(b))), hex: yarnHex(link.color) });
  }
  return out;
}

/** How far past the window's edge the pointer may go before a dragged note tears off. */
export const TEAR_MARGIN = 4;

/** Whether a pointer at this client position has left a window of this size far enough to tear a note off. */
export function tearsOff(clientX: number, clientY: number, width: number, height: number): boolean {
  return (
    clientX < -TEAR_MARGIN || clientY < -TEAR_MARGIN || clientX > width + TEAR_MARGIN || clientY > height + TEAR_MARGIN
  );
}

export interface ResizeStart {
  screenX: number;
  screenY: number;
  w: number;
  h: number;
}

/** The board size a corner drag asks for with the pointer at this screen position. */
export function resizeTarget(start: ResizeStart, screenX: number, screenY: number): { w: number; h: number } {
  return { w: start.w + (screenX - start.screenX), h: start.h + (screenY - start.screenY) };
}

/**
 * A corner drag adds room, keeping the zoom, while Alt or Shift is held.
 * Shift as well, because most X window managers take Alt with a drag to move
 * the window: the page never sees that drag.
 */
export function addsRoom(keys: { altKey: boolean; shiftKey: boolean }): boolean {
  return keys.altKey || keys.shiftKey;
}

/** The window point that folded notes shrink towards and unfolded ones grow from. */
export const FOLD_ORIGIN: Point = { x: 44, y: 30 };

/** The fold origin relative to a note at `at`, in the note's own units. */
export function foldOriginOf(at: Point, zoom: number): Point {
  return { x: FOLD_ORIGIN.x / zoom - at.x, y: FOLD_ORIGIN.y / zoom - at.y };
}
