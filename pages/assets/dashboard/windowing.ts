// Where every card of a long grid goes, worked out from the cards' sizes alone,
// so that only the cards on screen (or near it) need to exist while the grid
// keeps the height, the scroll bar and the places of all of them.

/** The columns of a grid that fills `width` with columns of at least `minColumn` (CSS `auto-fill, minmax(min, 1fr)`). */
export function columnsFor(width: number, minColumn: number, columnGap: number): number {
  if (!(width > 0)) return 1;
  return Math.max(1, Math.floor((width + columnGap) / (minColumn + columnGap)));
}

export interface GridLayout {
  columns: number;
  /** The left edge of each column. */
  columnLefts: number[];
  /** The top edge of each row. */
  rowTops: number[];
  /** The height of each row: its tallest card. */
  rowHeights: number[];
  /** The whole grid's height. */
  height: number;
}

/**
 * The places of cards laid out as a CSS grid would lay them, row by row:
 * `heights` are the cards' heights in order; each row is as tall as its
 * tallest card; rows are `rowGap` apart and columns `columnGap`.
 */
export function gridLayout(
  width: number,
  heights: readonly number[],
  minColumn: number,
  gaps: { row: number; column: number },
): GridLayout {
  const columns = columnsFor(width, minColumn, gaps.column);
  const columnWidth = width > 0 ? (width - gaps.column * (columns - 1)) / columns : minColumn;
  const columnLefts = Array.from({ length: columns }, (_, c) => c * (columnWidth + gaps.column));
  const rowTops: number[] = [];
  const rowHeights: number[] = [];
  let top = 0;
  for (let start = 0; start < heights.length; start += columns) {
    let tallest = 0;
    for (let i = start; i < Math.min(start + columns, heights.length); i++) tallest = Math.max(tallest, heights[i]);
    if (start > 0) top += gaps.row;
    rowTops.push(top);
    rowHeights.push(tallest);
    top += tallest;
  }
  return { columns, columnLefts, rowTops, rowHeights, height: top };
}

/**
 * The first and last rows that reach into the band from `from` to `to` (in
 * the grid's own coordinates), or null when none does.
 */
export function rowsInBand(layout: GridLayout, from: number, to: number): [number, number] | null {
  const { rowTops, rowHeights } = layout;
  if (rowTops.length === 0 || to < 0 || from > layout.height) return null;
  // The first row whose bottom is at or below `from`.
  let low = 0;
  let high = rowTops.length - 1;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (rowTops[mid] + rowHeights[mid] < from) low = mid + 1;
    else high = mid;
  }
  const first = low;
  // The last row whose top is at or above `to`.
  low = first;
  high = rowTops.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (rowTops[mid] > to) high = mid - 1;
    else low = mid;
  }
  return rowTops[first] > to ? null : [first, low];
}

/**
 * The indexes of the cards to draw: those of the rows in `band`, and of the
 * rows around the card that holds the focus (so that Tab and Shift+Tab reach
 * its neighbours), in order.
 */
export function cardsToDraw(layout: GridLayout, count: number, band: [number, number] | null, focused: number | null): number[] {
  const rows = new Set<number>();
  if (band) for (let row = band[0]; row <= band[1]; row++) rows.add(row);
  if (focused !== null && focused >= 0 && focused < count) {
    const row = Math.floor(focused / layout.columns);
    for (let r = Math.max(0, row - 1); r <= Math.min(layout.rowTops.length - 1, row + 1); r++) rows.add(r);
  }
  const indexes: number[] = [];
  for (const row of [...rows].sort((a, b) => a - b)) {
    for (let i = row * layout.columns; i < Math.min((row + 1) * layout.columns, count); i++) indexes.push(i);
  }
  return indexes;
}

/**
 * The cards to draw in the first frame of fresh items: those of the rows on
 * the screen itself (`screen`) and of the rows around the focused card, and
 * of the rest of `band` only the cards already drawn (`drawn`), which cost
 * nothing to keep. The cards of the band beyond the screen follow once that
 * frame is on the screen.
 */
export function cardsToDrawFirst(
  layout: GridLayout,
  count: number,
  band: [number, number] | null,
  screen: [number, number] | null,
  focused: number | null,
  drawn: (index: number) => boolean,
): number[] {
  const now = new Set(cardsToDraw(layout, count, screen, focused));
  return cardsToDraw(layout, count, band, focused).filter((index) => now.has(index) || drawn(index));
}
