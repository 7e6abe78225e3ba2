import { describe, expect, it } from "vitest";
import { StripPresses } from "../assets/notepaper/presses";

describe("strip presses", () => {
  // Press times in ms, and whether each one folds (true) or drags (false).
  it.each([
    ["349 ms apart folds", [1000, 1349], [false, true]],
    ["350 ms apart drags twice", [1000, 1350], [false, false]],
    ["a third quick press after a fold starts a drag", [1000, 1100, 1200], [false, true, false]],
    ["four quick presses fold twice", [1000, 1100, 1200, 1300], [false, true, false, true]],
    ["a slow press restarts the count", [1000, 1400, 1500], [false, false, true]],
    ["a clock going backwards never folds", [1000, 900], [false, false]],
  ])("%s", (_name, times, folds) => {
    const presses = new StripPresses();
    expect(times.map((time) => presses.press(time))).toEqual(folds);
  });
});
