// A note drawn small and still: its paper, writing and drawing, without an
// editor. The writing comes from `contentHtml` of as much of the document as
// the card can show, which escapes everything it takes from the note.
import { createEffect, createMemo, createSignal, For, Show, type JSX } from "solid-js";
import { FRONT_PIN, PAPERS, entryOf } from "../catalog";
import { parseDoodle, strokeOutline } from "../doodle/doodle";
import { contentHtml, parseContent } from "../editor/content";
import { ageLevel, paperStyle, shapeOf, tiltOf } from "../look";
import type { Note, Settings } from "../records";
import { clickOpenedByRelease, pressCard } from "./cardPress";
import { markMatches } from "./highlight";
import { previewDoc } from "./preview";
import "../paper.css";

/** A card's width unless told otherwise; the narrowest column of a note grid. */
export const CARD_WIDTH = 170;
/** The caption's distance below the card and its one line (12 px text, 1.4 lines), as dashboard.css has them. */
export const CAPTION_GAP = 10;
export const CAPTION_LINE = 16.8;

/** The height of a card of that shape, with or without its caption. */
export function noteCardHeight(shapeKey: string, caption: boolean, width = CARD_WIDTH): number {
  const shape = shapeOf(shapeKey);
  return shape.height * (width / shape.width) + (caption ? CAPTION_GAP + CAPTION_LINE : 0);
}

export interface NoteCardProps {
  note: Note;
  settings: Settings;
  width?: number;
  caption?: string;
  leaving?: string;
  /** Text to mark wherever it appears in the writing. */
  highlight?: string;
  onOpen?: () => void;
  actions?: JSX.Element;
}

export function NoteCard(props: NoteCardProps) {
  const width = () => props.width ?? CARD_WIDTH;
  const shape = createMemo(() => shapeOf(props.note.shape));
  const scale = () => width() / shape().width;
  const tilt = () => (props.settings.tilt ? tiltOf(props.note.id) : 0);
  const age = () => (props.settings.aging ? ageLevel(props.note.touchedAt, Date.now()) : 0);
  const doc = createMemo(() => parseContent(props.note.content));
  const strokes = createMemo(() => parseDoodle(props.note.doodle));
  const empty = () => doc() === null && strokes().length === 0;
  const leaving = () => (props.leaving ?? "") !== "";
  const sheetClass = () => ["sheet", `age-${age()}`, leaving() ? props.leaving : ""].filter((c) => c !== "").join(" ");
  const pinned = () => props.note.layer === "top" && !props.note.boardId;

  const [writing, setWriting] = createSignal<HTMLDivElement>();
  const html = createMemo(() => contentHtml(previewDoc(doc())));
  createEffect(() => {
    const el = writing();
    const markup = html();
    const query = (props.highlight ?? "").trim();
    if (!el) return;
    el.innerHTML = markup;
    if (query !== "") markMatches(el, query);
  });

  const open = () => props.onOpen?.();
  return (
    <div class="note-card" classList={{ leaving: leaving(), openable: !!props.onOpen }} style={{ width: `${width()}px` }}>
      <div
        class="card-frame"
        style={{ height: `${shape().height * scale()}px` }}
        tabindex={props.onOpen ? 0 : undefined}
        role={props.onOpen ? "button" : undefined}
        onPointerDown={(event) => {
          const opener = props.onOpen;
          if (opener) pressCard(event, event.currentTarget, opener);
        }}
        onClick={() => {
          if (!clickOpenedByRelease()) open();
        }}
        onKeyDown={(event) => {
          if (props.onOpen && (event.key === "Enter" || event.key === " ") && event.target === event.currentTarget) {
            event.preventDefault();
            open();
          }
        }}
      >
        <div
          class="card-note"
          style={{ width: `${shape().width}px`, height: `${shape().height}px`, transform: `scale(${scale()})` }}
        >
          <div class={sheetClass()} style={{ "--tilt": `${tilt()}deg` }}>
            <div class={`paper ${entryOf(PAPERS, props.note.paper, "plain").key}`} style={paperStyle(props.note)}>
              <div class="glue" />
              <div class="body card-body">
                <Show when={!empty()} fallback={<div class="empty-note">Empty note</div>}>
                  <div class="writing" ref={setWriting} />
                </Show>
              </div>
              <svg class="doodle" viewBox={`0 0 ${shape().width} ${shape().height}`} preserveAspectRatio="none">
                <For each={strokes()}>{(stroke) => <path d={strokeOutline(stroke)} fill={stroke.c} />}</For>
              </svg>
            </div>
            <Show when={pinned()}>
              <div class="pushpin front" style={{ "--pin": FRONT_PIN }} />
            </Show>
          </div>
        </div>
        <Show when={props.actions && !leaving()}>
          <div class="card-actions" onClick={(event) => event.stopPropagation()}>
            {props.actions}
          </div>
        </Show>
      </div>
      <Show when={props.caption && !leaving()}>
        <div class="card-caption">{props.caption}</div>
      </Show>
    </div>
  );
}
