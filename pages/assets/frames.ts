// When a change a page makes has reached the screen.

type FrameClock = Pick<Window, "requestAnimationFrame" | "setTimeout">;

/** Runs `act` once the frame being prepared now has been handed on to be drawn. */
export function afterNextFrame(act: () => void, win: FrameClock = window): void {
  win.requestAnimationFrame(() => win.setTimeout(act, 0));
}

/**
 * Runs `act` once the frame being prepared now has been drawn: the engine
 * begins the frame after it only when that one has reached the window.
 */
export function afterFrameDrawn(act: () => void, win: FrameClock = window): void {
  win.requestAnimationFrame(() => win.requestAnimationFrame(() => act()));
}
