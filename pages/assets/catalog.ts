// The look of a note: the keys stored in a note and what they mean. The order
// of each table is the order of its menu; an unknown key falls back to the
// table's default entry. The native side keeps the same paper colours and
// shape sizes for window backgrounds and sizes.

export interface Swatch {
  key: string;
  label: string;
  hex: string;
}

export interface Pen {
  key: string;
  label: string;
  font: string;
  stack: string;
  ink: string;
  sizeFactor: number;
  lineHeight: number;
  weight: number;
  stroke: number;
}

export interface TextSize {
  key: string;
  label: string;
  px: number;
}

export interface Shape {
  key: string;
  label: string;
  width: number;
  height: number;
}

export interface Labelled {
  key: string;
  label: string;
}

export const PAPER_COLORS: readonly Swatch[] = [
  { key: "canary", label: "Canary", hex: "#FDF38A" },
  { key: "pink", label: "Neon Pink", hex: "#FF9ECF" },
  { key: "sky", label: "Sky", hex: "#9FD6F9" },
  { key: "mint", label: "Mint", hex: "#B6F0B1" },
  { key: "tangerine", label: "Tangerine", hex: "#FFC274" },
  { key: "lavender", label: "Lavender", hex: "#D5BDF5" },
  { key: "kraft", label: "Kraft", hex: "#D9BC8C" },
  { key: "white", label: "White", hex: "#FBFAF5" },
];

export const INKS: readonly Swatch[] = [
  { key: "black", label: "Black", hex: "#1C1C1C" },
  { key: "graphite", label: "Graphite", hex: "#3A3A3A" },
  { key: "pencil", label: "Pencil grey", hex: "#5F5F5F" },
  { key: "blue", label: "Ballpoint blue", hex: "#1F3FA8" },
  { key: "navy", label: "Navy", hex: "#1B2A5C" },
  { key: "red", label: "Red", hex: "#C0262D" },
  { key: "green", label: "Green", hex: "#1F7A3A" },
  { key: "purple", label: "Purple", hex: "#6A2C91" },
];

function pen(
  key: string,
  label: string,
  font: string,
  stack: string,
  ink: string,
  sizeFactor: number,
  lineHeight: number,
  stroke: number,
  weight = 400,
): Pen {
  return { key, label, font, stack, ink, sizeFactor, lineHeight, weight, stroke };
}

export const PENS: readonly Pen[] = [
  pen("handwriting", "Handwriting", "Caveat", "'Caveat', cursive", "graphite", 1.3, 1.15, 2.4, 500),
  pen("sharpie", "Sharpie", "Permanent Marker", "'Permanent Marker', cursive", "black", 0.95, 1.3, 5),
  pen("ballpoint", "Ballpoint", "Nothing You Could Do", "'Nothing You Could Do', cursive", "blue", 0.92, 1.5, 1.4),
  pen("pencil", "Pencil", "Shadows Into Light", "'Shadows Into Light', cursive", "pencil", 1.12, 1.3, 1.8),
  pen("fountain", "Fountain pen", "Homemade Apple", "'Homemade Apple', cursive", "navy", 0.78, 1.75, 2.2),
  pen("marker", "Scratchy marker", "Rock Salt", "'Rock Salt', cursive", "black", 0.76, 1.65, 4),
  pen("typewriter", "Typewriter", "Special Elite", "'Special Elite', 'Courier New', monospace", "black", 0.88, 1.35, 2),
  pen("blockcaps", "Block caps", "Architects Daughter", "'Architects Daughter', cursive", "graphite", 0.95, 1.4, 2.6),
  pen("clean", "Clean", "System font", "-apple-system, 'Segoe UI', system-ui, sans-serif", "black", 0.82, 1.35, 2.2),
];

export const TEXT_SIZES: readonly TextSize[] = [
  { key: "S", label: "Small", px: 15 },
  { key: "M", label: "Medium", px: 19 },
  { key: "L", label: "Large", px: 25 },
  { key: "XL", label: "Huge", px: 33 },
];

export const PAPERS: readonly Labelled[] = [
  { key: "plain", label: "Plain" },
  { key: "lined", label: "Lined" },
  { key: "grid", label: "Grid" },
];

export const SHAPES: readonly Shape[] = [
  { key: "square", label: "Square", width: 240, height: 240 },
  { key: "wide", label: "Index card", width: 336, height: 200 },
  { key: "tall", label: "Tall strip", width: 200, height: 300 },
];

export const SURFACES: readonly Labelled[] = [
  { key: "cork", label: "Corkboard" },
  { key: "whiteboard", label: "Whiteboard" },
  { key: "chalkboard", label: "Chalkboard" },
];

export const YARNS: readonly Swatch[] = [
  { key: "red", label: "Red yarn", hex: "#C62828" },
  { key: "blue", label: "Blue yarn", hex: "#1E50A8" },
  { key: "black", label: "Black yarn", hex: "#222222" },
];

export const PIN_COLORS: readonly string[] = ["#D93A3A", "#2F6FD6", "#E3B422", "#2E9E5B", "#8E44AD"];

/** The pushpin of a note kept in front of other windows. */
export const FRONT_PIN = "#D93A3A";

export const MIN_SCALE = 0.5;
export const MAX_SCALE = 3;
export const FOLDED_SCALE = 0.4;
export const FULL_TOOLBAR_WIDTH = 200;
export const DAY_MS = 86_400_000;
export const AGE_STEPS_DAYS = [3, 7, 21] as const;

/** The entry of `key`, or the table's default entry. */
export function entryOf<T extends { key: string }>(table: readonly T[], key: string | null | undefined, fallback: string): T {
  return table.find((entry) => entry.key === key) ?? table.find((entry) => entry.key === fallback)!;
}
