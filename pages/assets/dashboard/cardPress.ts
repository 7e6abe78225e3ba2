// A click on a card opens the note the user pressed, even when the page
// redrew under the pointer between the press and the release. The browser
// clicks only an element that holds both the pressed node and the released
// one: while the user types on, a search's new results replace cards and
// redraw the marks in the writing, and a press on a card that went (or on
// writing drawn anew) would otherwise open nothing. The release then opens
// the card that was pressed, the one the user saw, when it comes where that
// card was; released elsewhere, it opens nothing, as a click dragged away.

interface Press {
  frame: HTMLElement;
  target: Node;
  /** Where the pressed card was on the screen. */
  box: DOMRect;
  open: () => void;
}

let press: Press | null = null;
// The release opened the card itself; a click the browser still sends for
// that press is the same click and opens nothing more.
let opened = false;

function within(box: DOMRect, x: number, y: number): boolean {
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

function stopListening(): void {
  window.removeEventListener("pointerup", release, true);
  window.removeEventListener("pointercancel", cancel, true);
}

function release(event: PointerEvent): void {
  const held = press;
  press = null;
  stopListening();
  if (!held || event.button !== 0) return;
  const on = event.target instanceof Node ? event.target : null;
  // Pressed and released on the card as it is now: the browser's click opens it.
  if (held.target.isConnected && held.frame.contains(held.target) && on && held.frame.contains(on)) return;
  if (!within(held.box, event.clientX, event.clientY)) return;
  opened = true;
  setTimeout(() => (opened = false), 0);
  held.open();
}

function cancel(): void {
  press = null;
  stopListening();
}

/** A press of the main button on a card's frame (not on its action chips) that opens with `open`. */
export function pressCard(event: PointerEvent, frame: HTMLElement, open: () => void): void {
  if (event.button !== 0 || !event.isPrimary) return;
  if (event.target instanceof Element && event.target.closest(".card-actions")) return;
  opened = false;
  window.addEventListener("pointerup", release, true);
  window.addEventListener("pointercancel", cancel, true);
  press = { frame, target: event.target as Node, box: frame.getBoundingClientRect(), open };
}

/** Whether a click on a card is one its release has opened already. */
export function clickOpenedByRelease(): boolean {
  return opened;
}
