import { describe, expect, it } from "vitest";
import { shownPictureState } from "../assets/pages/NotePage";

/** A window whose frames come only when the test says so, and a document with the animations it is given. */
function screen() {
  const frames: (() => void)[] = [];
  const timers: (() => void)[] = [];
  const win = {
    requestAnimationFrame: (run: FrameRequestCallback) => frames.push(() => run(0)),
    setTimeout: (run: () => void) => timers.push(run),
  } as unknown as Parameters<typeof shownPictureState>[2];
  let animations: Partial<Animation>[] = [];
  const doc = { getAnimations: () => animations as Animation[] };
  const flush = async () => {
    for (let i = 0; i < 3; i++) await Promise.resolve();
  };
  return {
    win,
    doc,
    animate: (list: Partial<Animation>[]) => (animations = list),
    pending: () => frames.length,
    /** One frame reaches the window: what waited on it runs. */
    async frame() {
      frames.splice(0).forEach((run) => run());
      timers.splice(0).forEach((run) => run());
      await flush();
    },
    flush,
  };
}

const fade = (endTime: number, playState: AnimationPlayState = "running") =>
  ({ playState, effect: { getComputedTiming: () => ({ endTime }) } }) as unknown as Partial<Animation>;

describe("shownPictureState", () => {
  it("answers only once a frame begun after it was asked has reached the window", async () => {
    const s = screen();
    let answer: string | null | undefined;
    void shownPictureState(() => "0 shown", s.doc, s.win).then((state) => (answer = state));
    await s.flush();
    expect(answer).toBeUndefined(); // the window may still show an older frame
    await s.frame(); // the frame with the page as it is now is being drawn
    expect(answer).toBeUndefined();
    await s.frame(); // it has been shown: the next one began
    expect(answer).toBe("0 shown");
  });

  it.each([
    ["a fade under way", null, [fade(150)]],
    ["a fade over", "0 shown", [fade(150, "finished")]],
    ["the caret's endless blink", "0 shown", [fade(Infinity)]],
    ["a paused effect", "0 shown", [fade(150, "paused")]],
  ])("with %s answers %j", async (_, expected, animations) => {
    const s = screen();
    s.animate(animations);
    let answer: string | null | undefined;
    void shownPictureState(() => "0 shown", s.doc, s.win).then((state) => (answer = state));
    await s.frame();
    await s.frame();
    expect(answer).toBe(expected);
  });

  it("answers null when the page changed or began to play while its frame came", async () => {
    for (const change of ["state", "animation"] as const) {
      const s = screen();
      let state = "0 shown";
      let answer: string | null | undefined;
      void shownPictureState(() => state, s.doc, s.win).then((value) => (answer = value));
      await s.frame();
      if (change === "state") state = "100 shown";
      else s.animate([fade(150)]);
      await s.frame();
      expect(answer, change).toBeNull();
    }
  });

  it("answers null at once for a page that is busy, asking no frame", async () => {
    const s = screen();
    expect(await shownPictureState(() => null, s.doc, s.win)).toBeNull();
    expect(s.pending()).toBe(0);
  });
});
