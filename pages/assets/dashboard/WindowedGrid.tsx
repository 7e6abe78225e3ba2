// A grid of cards that draws only the cards on screen or near it. The grid
// keeps the height of all its cards, each drawn card sits where it would sit
// with every card drawn, and a card keeps its element while it stays near the
// screen, so scrolling, the scroll bar, Tab and a card drawn late behave as
// with every card there. Cards are keyed: an item that comes back changed (a
// new record of the same note) is the same card, drawn with the new record.
// Fresh items (a search's results, the library's first answer) draw the cards
// on the screen first and those near it once that frame has been drawn, so
// what the user looks at is not held back by cards they cannot see yet.
import { batch, createEffect, createMemo, createSignal, For, on, onCleanup, onMount, untrack, type JSX } from "solid-js";
import { afterFrameDrawn } from "../frames";
import { sameItems } from "./library";
import { cardsToDraw, cardsToDrawFirst, gridLayout, rowsInBand } from "./windowing";

export const GRID_GAPS = { row: 30, column: 24 };

export interface WindowedGridProps<T> {
  items: readonly T[];
  class: string;
  /** The narrowest a column may be, as the grid's CSS `minmax` has it. */
  minColumn: number;
  /** The height the card of an item takes. */
  height: (item: T) => number;
  /** What tells an item's card from every other, whatever record it shows. */
  key: (item: T) => string;
  children: (item: () => T) => JSX.Element;
}

/** The nearest ancestor that scrolls, where the screen's band is measured. */
function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if (overflow === "auto" || overflow === "scroll") return at;
  }
  return null;
}

type Rows = [number, number] | null;

/** Sets a band of rows unless it is the same rows already. */
function keepRows(now: () => Rows, set: (rows: Rows) => void, next: Rows): void {
  const held = untrack(now);
  if (next?.[0] !== held?.[0] || next?.[1] !== held?.[1]) set(next);
}

export function WindowedGrid<T>(props: WindowedGridProps<T>) {
  let grid!: HTMLDivElement;
  const [width, setWidth] = createSignal(0);
  const [band, setBand] = createSignal<Rows>(null);
  const [screen, setScreen] = createSignal<Rows>(null);
  // The items whose first frame is on the screen.
  const [shown, setShown] = createSignal<readonly T[] | null>(null);
  const settled = () => shown() === props.items;
  const [focused, setFocused] = createSignal<string | null>(null);

  const heights = createMemo(() => props.items.map((item) => props.height(item)));
  const layout = createMemo(() => gridLayout(width(), heights(), props.minColumn, GRID_GAPS));
  const indexOf = createMemo(() => new Map(props.items.map((item, index) => [props.key(item), index])));

  // Looked for once the grid is in the page, not on every scroll: the grid
  // stays where it was put.
  let foundScroller: HTMLElement | null | undefined;
  const scrollerNow = () => {
    if (foundScroller === undefined && grid.isConnected) foundScroller = scrollerOf(grid);
    return foundScroller ?? null;
  };

  // The band of the screen, a screen's height wider each way, in the grid's
  // own coordinates; a page that is not laid out counts as the window's height.
  const measure = () => {
    if (!grid.isConnected) return;
    const scroller = scrollerNow();
    const own = grid.getBoundingClientRect();
    const screenTop = scroller ? scroller.getBoundingClientRect().top : 0;
    const screenHeight = scroller?.clientHeight || window.innerHeight;
    const top = screenTop - own.top;
    setWidth(grid.clientWidth);
    const rows = untrack(layout);
    batch(() => {
      keepRows(band, setBand, rowsInBand(rows, top - screenHeight, top + 2 * screenHeight));
      keepRows(screen, setScreen, rowsInBand(rows, top, top + screenHeight));
    });
  };

  const drawn = createMemo<string[]>(
    (before) => {
      const items = props.items;
      const focus = focused();
      const index = focus === null ? null : indexOf().get(focus) ?? null;
      if (settled()) return cardsToDraw(layout(), items.length, band(), index).map((i) => props.key(items[i]));
      const held = new Set(before);
      return cardsToDrawFirst(layout(), items.length, band(), screen(), index, (i) => held.has(props.key(items[i]))).map((i) =>
        props.key(items[i]),
      );
    },
    [],
    { equals: sameItems },
  );

  // Fresh items: the screen's cards now, the rest of the band once they show.
  // Drawn while the screen's cards were still being painted, the band's cards
  // (a dozen, each with its shadows and filters) took the machine from them and
  // held them back from the screen.
  createEffect(on(() => props.items, (items) => afterFrameDrawn(() => setShown(() => items))));

  onMount(() => {
    const scroller = scrollerNow();
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener("scroll", measure, { passive: true });
    // A change of size anywhere above moves the grid: the view around it grows or shrinks.
    const resized = new ResizeObserver(measure);
    resized.observe(grid);
    const view = grid.closest(".view");
    if (view) resized.observe(view);
    if (scroller) resized.observe(scroller);
    onCleanup(() => {
      target.removeEventListener("scroll", measure);
      resized.disconnect();
    });
  });
  // New items (a reload, a search) are measured before the frame is drawn.
  createEffect(on(layout, measure));

  const place = (key: string) => {
    const index = indexOf().get(key) ?? 0;
    const { columns, columnLefts, rowTops } = layout();
    return { left: `${columnLefts[index % columns]}px`, top: `${rowTops[Math.floor(index / columns)]}px` };
  };

  return (
    <div
      ref={grid}
      class={props.class}
      style={{ height: `${layout().height}px` }}
      onFocusOut={(event) => {
        if (!grid.contains(event.relatedTarget as Node | null)) setFocused(null);
      }}
    >
      <For each={drawn()}>
        {(key) => {
          // The item's record as it is now; the last one while the card is on its way out.
          let last = props.items[indexOf().get(key) ?? 0];
          const item = () => (last = props.items[indexOf().get(key) ?? -1] ?? last);
          return (
            <div class="grid-slot" style={place(key)} onFocusIn={() => setFocused(key)}>
              {props.children(item)}
            </div>
          );
        }}
      </For>
    </div>
  );
}
