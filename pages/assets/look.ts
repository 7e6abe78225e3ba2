// Pure functions that turn a note's stored keys into what it looks like. They
// are deterministic so a note looks the same in every window.
import {
  AGE_STEPS_DAYS,
  DAY_MS,
  FOLDED_SCALE,
  FULL_TOOLBAR_WIDTH,
  INKS,
  MAX_SCALE,
  MIN_SCALE,
  PAPER_COLORS,
  PENS,
  PIN_COLORS,
  SHAPES,
  TEXT_SIZES,
  entryOf,
  type Pen,
  type Shape,
} from "./catalog";
import type { Note } from "./records";

const FNV_BASIS = 2166136261;
const FNV_PRIME = 16777619;

/** 32-bit FNV-1a over the UTF-16 code units of the text. */
export function hashId(text: string, basis = FNV_BASIS): number {
  let h = basis >>> 0;
  for (let i = 0; i < text.length; i++) {
    h = Math.imul(h ^ text.charCodeAt(i), FNV_PRIME) >>> 0;
  }
  return h >>> 0;
}

/** Rounds halves towards positive infinity. */
function roundHalfUp(x: number): number {
  return Math.floor(x + 0.5);
}

/** The note's own fixed tilt, -2.2 to +2.2 degrees in steps of 0.1. */
export function tiltOf(id: string): number {
  const remainder = hashId(id) % 1000;
  return roundHalfUp((remainder / 1000) * 44 - 22) / 10;
}

export function pinColorOf(id: string): string {
  return PIN_COLORS[hashId(id, 97) % PIN_COLORS.length];
}

export function penOf(key: string | null | undefined): Pen {
  return entryOf(PENS, key, "handwriting");
}

export function paperHex(key: string | null | undefined): string {
  return entryOf(PAPER_COLORS, key, "canary").hex;
}

export function inkHex(key: string | null | undefined): string {
  return entryOf(INKS, key, "black").hex;
}

export function shapeOf(key: string | null | undefined): Shape {
  return entryOf(SHAPES, key, "square");
}

export function textSizePx(key: string | null | undefined): number {
  return entryOf(TEXT_SIZES, key, "M").px;
}

export function fontPx(penKey: string | null | undefined, sizeKey: string | null | undefined): number {
  return roundHalfUp(textSizePx(sizeKey) * penOf(penKey).sizeFactor * 10) / 10;
}

export function lineHeightPx(penKey: string | null | undefined, sizeKey: string | null | undefined): number {
  return roundHalfUp(fontPx(penKey, sizeKey) * penOf(penKey).lineHeight * 100) / 100;
}

type LookKeys = Pick<Note, "color" | "ink" | "pen" | "textSize">;

/** The style variables of the paper face, in the order its stylesheet reads them. */
export function paperStyle(note: LookKeys): string {
  const pen = penOf(note.pen);
  return [
    `--paper:${paperHex(note.color)}`,
    `--ink:${inkHex(note.ink)}`,
    `--font:${pen.stack}`,
    `--weight:${pen.weight}`,
    `--fs:${fontPx(note.pen, note.textSize)}px`,
    `--lh:${pen.lineHeight}`,
    `--lhpx:${lineHeightPx(note.pen, note.textSize)}px`,
  ].join(";");
}

export function clampScale(value: number): number {
  return Number.isFinite(value) ? Math.min(MAX_SCALE, Math.max(MIN_SCALE, value)) : 1;
}

/** The scale after dragging the resize corner by (dx, dy) screen pixels. */
export function cornerScale(shapeKey: string, start: number, dx: number, dy: number): number {
  const { width, height } = shapeOf(shapeKey);
  return clampScale(start + (dx / width + dy / height) / 2);
}

export function shownScale(note: Pick<Note, "collapsed" | "scale">): number {
  return note.collapsed ? FOLDED_SCALE : note.scale;
}

export function toolbarMode(shownWidth: number): "full" | "compact" {
  return shownWidth >= FULL_TOOLBAR_WIDTH ? "full" : "compact";
}

/** How old the paper looks: 0 (fresh) to 3. */
export function ageLevel(touchedAt: number, now: number): number {
  const days = (now - touchedAt) / DAY_MS;
  let level = 0;
  for (const step of AGE_STEPS_DAYS) if (days >= step) level++;
  return level;
}
