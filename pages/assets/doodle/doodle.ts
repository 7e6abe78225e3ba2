// Freehand drawing on a note: strokes in note pixels (the paper at scale 1),
// the pressure model, sampling, the filled outline of a stroke, erasing, and
// the stored form with its rounding.

export type Point = [x: number, y: number, pressure: number];

export interface Stroke {
  c: string;
  w: number;
  p: Point[];
}

export const MIN_STEP = 0.8;
export const ERASE_REACH = 5;

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

function readPoint(value: unknown): Point | null {
  if (!Array.isArray(value) || value.length < 3) return null;
  const [x, y, pressure] = value;
  return finite(x) && finite(y) && finite(pressure) ? [x, y, pressure] : null;
}

/** A stored stroke, or null when any of its numbers is not a number. */
function readStroke(value: unknown): Stroke | null {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const { c, w, p } = value as Record<string, unknown>;
  if (!Array.isArray(p) || p.length === 0) return null;
  if (typeof c !== "string" || !finite(w)) return null;
  const points: Point[] = [];
  for (const raw of p) {
    const point = readPoint(raw);
    if (!point) return null;
    points.push(point);
  }
  return { c, w, p: points };
}

/** The strokes of a stored drawing; anything unreadable is left out. */
export function parseDoodle(text: string | null | undefined): Stroke[] {
  if (typeof text !== "string" || text.trim() === "") return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.map(readStroke).filter((s): s is Stroke => s !== null);
}

/** Rounds half up to a number of decimals. */
export function roundTo(value: number, decimals: number): number {
  const f = 10 ** decimals;
  const r = Math.floor(value * f + 0.5) / f;
  return r === 0 ? 0 : r; // no "-0"
}

export function serializeDoodle(strokes: readonly Stroke[]): string {
  if (strokes.length === 0) return "";
  return JSON.stringify(
    strokes.map((s) => ({
      c: s.c,
      w: s.w,
      p: s.p.map(([x, y, pressure]) => [roundTo(x, 1), roundTo(y, 1), roundTo(pressure, 2)]),
    })),
  );
}

/** Pressure of a sample: the pen's own, or from the speed for a mouse; smoothed. */
export function strokePressure(pointer: number, speed: number, previous: number | null | undefined): number {
  const hasPressure = finite(pointer) && pointer !== 0 && pointer !== 0.5;
  const raw = hasPressure ? 0.3 + 0.9 * pointer : Math.min(1, Math.max(0.35, 1.1 - 0.35 * (finite(speed) ? speed : 0)));
  return previous === null || previous === undefined ? raw : 0.7 * previous + 0.3 * raw;
}

/** Appends the point unless it is closer than MIN_STEP to the last one. */
export function addPoint(stroke: Stroke, x: number, y: number, pressure: number): boolean {
  const last = stroke.p[stroke.p.length - 1];
  if (last && Math.hypot(x - last[0], y - last[1]) < MIN_STEP) return false;
  stroke.p.push([x, y, pressure]);
  return true;
}

function num(v: number): string {
  return String(roundTo(v, 2));
}

function xy(point: [number, number]): string {
  return `${num(point[0])} ${num(point[1])}`;
}

/** Quadratic curves through the midpoints of the edge points, then a line to the last. */
function smoothEdge(points: [number, number][]): string {
  const parts: string[] = [];
  for (let j = 1; j < points.length - 1; j++) {
    const mid: [number, number] = [(points[j][0] + points[j + 1][0]) / 2, (points[j][1] + points[j + 1][1]) / 2];
    parts.push(`Q ${xy(points[j])} ${xy(mid)}`);
  }
  parts.push(`L ${xy(points[points.length - 1])}`);
  return parts.join(" ");
}

/** SVG path data of the stroke's filled outline. */
export function strokeOutline(stroke: Stroke): string {
  const pts = stroke.p;
  const n = pts.length;
  if (n === 0) return "";
  if (n === 1) {
    const [x, y] = pts[0];
    const r = Math.max(0.6, stroke.w / 2);
    return `M ${num(x - r)} ${num(y)} a ${num(r)} ${num(r)} 0 1 0 ${num(2 * r)} 0 a ${num(r)} ${num(r)} 0 1 0 ${num(-2 * r)} 0 Z`;
  }
  const left: [number, number][] = [];
  const right: [number, number][] = [];
  const half: number[] = [];
  for (let i = 0; i < n; i++) {
    const [x, y, pressure] = pts[i];
    const taper = Math.min(1, (i + 1) / 3, (n - i) / 3);
    const u = Math.max(0.35, (stroke.w / 2) * pressure * (0.55 + 0.45 * taper) * 1.25);
    const a = pts[Math.max(0, i - 1)];
    const b = pts[Math.min(n - 1, i + 1)];
    const length = Math.hypot(b[0] - a[0], b[1] - a[1]) || 1;
    const dx = (b[0] - a[0]) / length;
    const dy = (b[1] - a[1]) / length;
    left.push([x - dy * u, y + dx * u]);
    right.push([x + dy * u, y - dx * u]);
    half.push(u);
  }
  const back = [...right].reverse();
  const endCap = `A ${num(half[n - 1])} ${num(half[n - 1])} 0 0 1 ${xy(right[n - 1])}`;
  const startCap = `A ${num(half[0])} ${num(half[0])} 0 0 1 ${xy(left[0])}`;
  return `M ${xy(left[0])} ${smoothEdge(left)} ${endCap} ${smoothEdge(back)} ${startCap} Z`;
}

/** Whether any point of the stroke lies within half its width plus the reach of (x, y). */
export function hitStroke(stroke: Stroke, x: number, y: number, reach = 4): boolean {
  const limit = stroke.w / 2 + reach;
  return stroke.p.some(([px, py]) => Math.hypot(px - x, py - y) <= limit);
}

export interface Sample {
  x: number;
  y: number;
  /** The pointer's reported pressure (0 or 0.5 when it has none). */
  pressure: number;
  /** Milliseconds, from the pointer event. */
  time: number;
}

/**
 * One press-move-release of the drawing layer: draws a stroke with the pen or
 * erases whole strokes, and tells what to commit when the pointer is released.
 */
export class DoodleGesture {
  stroke: Stroke | null = null;
  private last: { x: number; y: number; time: number; pressure: number } | null = null;
  private erased = false;
  private remaining: Stroke[];

  constructor(
    strokes: readonly Stroke[],
    private readonly tool: { eraser: boolean; ink: string; penWidth: number },
  ) {
    this.remaining = [...strokes];
  }

  /** The strokes to show while the gesture runs. */
  get shown(): Stroke[] {
    return this.remaining;
  }

  down(s: Sample): void {
    if (this.tool.eraser) {
      this.erased = false;
      this.eraseAt(s.x, s.y);
      this.last = { x: s.x, y: s.y, time: s.time, pressure: 0 };
      return;
    }
    const pressure = strokePressure(s.pressure, 0, null);
    this.stroke = { c: this.tool.ink, w: this.tool.penWidth, p: [[s.x, s.y, pressure]] };
    this.last = { x: s.x, y: s.y, time: s.time, pressure };
  }

  /** Returns whether the picture changed. */
  move(s: Sample): boolean {
    if (!this.last) return false;
    if (this.tool.eraser) return this.eraseAt(s.x, s.y);
    if (!this.stroke) return false;
    const speed = Math.hypot(s.x - this.last.x, s.y - this.last.y) / Math.max(1, s.time - this.last.time);
    const pressure = strokePressure(s.pressure, speed, this.last.pressure);
    if (!addPoint(this.stroke, s.x, s.y, pressure)) return false;
    this.last = { x: s.x, y: s.y, time: s.time, pressure };
    return true;
  }

  /** The complete list of strokes to commit, or null when nothing changed. */
  up(): Stroke[] | null {
    const stroke = this.stroke;
    const erased = this.erased;
    this.stroke = null;
    this.last = null;
    this.erased = false;
    if (stroke) return [...this.remaining, stroke];
    return erased ? [...this.remaining] : null;
  }

  private eraseAt(x: number, y: number): boolean {
    const kept = this.remaining.filter((s) => !hitStroke(s, x, y, ERASE_REACH));
    if (kept.length === this.remaining.length) return false;
    this.remaining = kept;
    this.erased = true;
    return true;
  }
}
