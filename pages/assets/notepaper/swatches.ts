// The little colour swatches beside the menu's colour and ink items. The
// native menu takes pixels, not markup, so each swatch is drawn once on an
// offscreen canvas and kept for the page's life.

export interface MenuIcon {
  width: number;
  height: number;
  /** Base64 of width × height × 4 bytes, RGBA, row by row. */
  rgba: string;
}

export type SwatchKind = "square" | "round";

export const SWATCH_SIZE = 32;

/** Something to draw on; the browser's 2D context fits. */
export interface SwatchCanvas {
  getContext(kind: "2d"): Pick<
    CanvasRenderingContext2D,
    "beginPath" | "roundRect" | "arc" | "fill" | "stroke" | "getImageData" | "fillStyle" | "strokeStyle" | "lineWidth"
  > | null;
}

export type CanvasFactory = (width: number, height: number) => SwatchCanvas | null;

function browserCanvas(width: number, height: number): SwatchCanvas | null {
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(width, height) as unknown as SwatchCanvas;
  if (typeof document === "undefined") return null;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas as unknown as SwatchCanvas;
}

let makeCanvas: CanvasFactory = browserCanvas;
const cache = new Map<string, MenuIcon | null>();

/** Replaces the canvas (tests) and forgets every swatch drawn so far. */
export function setCanvasFactory(factory: CanvasFactory | null): void {
  makeCanvas = factory ?? browserCanvas;
  cache.clear();
}

export function bytesToBase64(bytes: Uint8Array | Uint8ClampedArray): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

function draw(hex: string, kind: SwatchKind): MenuIcon | null {
  const canvas = makeCanvas(SWATCH_SIZE, SWATCH_SIZE);
  const ctx = canvas?.getContext("2d");
  if (!ctx) return null;
  ctx.beginPath();
  if (kind === "square") ctx.roundRect(4, 4, 24, 24, 3);
  else ctx.arc(16, 16, 12, 0, Math.PI * 2);
  ctx.fillStyle = hex;
  ctx.fill();
  ctx.lineWidth = 2;
  ctx.strokeStyle = "rgba(0, 0, 0, 0.25)";
  ctx.stroke();
  const pixels = ctx.getImageData(0, 0, SWATCH_SIZE, SWATCH_SIZE).data;
  return { width: SWATCH_SIZE, height: SWATCH_SIZE, rgba: bytesToBase64(pixels) };
}

/** The swatch of a colour: a rounded square for paper, a dot for ink; none without a canvas. */
export function swatchIcon(hex: string, kind: SwatchKind): MenuIcon | null {
  const key = `${kind}:${hex}`;
  if (!cache.has(key)) {
    let icon: MenuIcon | null = null;
    try {
      icon = draw(hex, kind);
    } catch {
      icon = null;
    }
    cache.set(key, icon);
  }
  return cache.get(key)!;
}
