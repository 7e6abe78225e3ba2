// The drawing laid over a note's paper. Outside draw mode it lets every click
// through to the writing; in draw mode it takes the pointer.
import { createSignal, For, Show } from "solid-js";
import { DoodleGesture, strokeOutline, type Sample, type Stroke } from "./doodle";

export interface DoodleLayerProps {
  strokes: Stroke[];
  width: number;
  height: number;
  drawing?: boolean;
  eraser?: boolean;
  ink: string;
  penWidth: number;
  onCommit: (strokes: Stroke[]) => void;
}

/** The pointer's position in note pixels, through the picture's own transform (zoom and tilt included). */
function notePoint(svg: SVGSVGElement, event: PointerEvent): { x: number; y: number } {
  const matrix = typeof svg.getScreenCTM === "function" ? svg.getScreenCTM() : null;
  if (!matrix) return { x: 0, y: 0 };
  const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
  return { x: point.x, y: point.y };
}

export function DoodleLayer(props: DoodleLayerProps) {
  const [gesture, setGesture] = createSignal<DoodleGesture | null>(null);
  // Bumped on every accepted sample so the stroke in progress redraws.
  const [tick, setTick] = createSignal(0);
  let svg!: SVGSVGElement;

  const sample = (event: PointerEvent): Sample => ({ ...notePoint(svg, event), pressure: event.pressure, time: event.timeStamp });

  const shown = () => {
    tick();
    return gesture()?.shown ?? props.strokes;
  };
  const live = () => {
    tick();
    return gesture()?.stroke ?? null;
  };

  const onDown = (event: PointerEvent) => {
    if (!props.drawing || event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    svg.setPointerCapture?.(event.pointerId);
    const next = new DoodleGesture(props.strokes, { eraser: props.eraser === true, ink: props.ink, penWidth: props.penWidth });
    next.down(sample(event));
    setGesture(next);
    setTick((n) => n + 1);
  };

  const onMove = (event: PointerEvent) => {
    const current = gesture();
    if (!current) return;
    if (current.move(sample(event))) setTick((n) => n + 1);
  };

  const onUp = () => {
    const current = gesture();
    if (!current) return;
    const commit = current.up();
    setGesture(null);
    if (commit) props.onCommit(commit);
  };

  return (
    <svg
      ref={svg}
      class="doodle"
      classList={{ drawing: props.drawing === true, erasing: props.drawing === true && props.eraser === true }}
      viewBox={`0 0 ${props.width} ${props.height}`}
      preserveAspectRatio="none"
      overflow="visible"
      onPointerDown={onDown}
      onPointerMove={onMove}
      onPointerUp={onUp}
      onPointerCancel={onUp}
    >
      <For each={shown()}>{(stroke) => <path d={strokeOutline(stroke)} fill={stroke.c} />}</For>
      <Show when={live()}>{(stroke) => <path d={(tick(), strokeOutline(stroke()))} fill={stroke().c} />}</Show>
    </svg>
  );
}
