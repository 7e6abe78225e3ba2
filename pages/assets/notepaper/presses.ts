// Tells a second press on a note's strip, close enough to the first to fold
// the note, from a press that starts a drag.

export const DOUBLE_PRESS_MS = 350;

export class StripPresses {
  private last: number | null = null;

  constructor(private readonly withinMs = DOUBLE_PRESS_MS) {}

  /** Records a press at `time` (ms); true when it completes a double press. */
  press(time: number): boolean {
    if (this.last !== null && time - this.last >= 0 && time - this.last < this.withinMs) {
      this.last = null;
      return true;
    }
    this.last = time;
    return false;
  }
}
