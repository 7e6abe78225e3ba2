// When a change a page makes has reached the screen.

type FrameClock = Pick<Window, "requestAnimationFrame" | "setTimeout">;

/** Runs `act` once the frame being prepared now has been handed on to be drawn. */
export function afterNextFrame(act: () => void, win: FrameClock = window): void {
  win.requestAnimationFrame(() => win.setTimeout(act, 0));
}

/**
 * Resolves once a frame begun after this call has reached the window: the
 * frame asked for now carries every change made so far, and the one after it
 * begins only once that one has been shown (the engine waits for the window
 * before it starts the next), however long drawing takes.
 */
export function frameShown(win: FrameClock = window): Promise<void> {
  return new Promise((resolve) => win.requestAnimationFrame(() => afterNextFrame(resolve, win)));
}
