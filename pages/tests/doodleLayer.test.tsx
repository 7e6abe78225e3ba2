import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { createSignal } from "solid-js";
import { DoodleLayer } from "../assets/doodle/DoodleLayer";
import { parseDoodle, type Stroke } from "../assets/doodle/doodle";

let dispose: (() => void) | null = null;
afterEach(() => {
  dispose?.();
  document.body.innerHTML = "";
});

function mount(strokes: Stroke[], drawing: boolean, eraser = false) {
  const host = document.createElement("div");
  document.body.append(host);
  const commits: Stroke[][] = [];
  const [list, setList] = createSignal(strokes);
  dispose = render(
    () => (
      <DoodleLayer
        strokes={list()}
        width={240}
        height={240}
        drawing={drawing}
        eraser={eraser}
        ink="#C0262D"
        penWidth={2.4}
        onCommit={(next) => {
          commits.push(next);
          setList(next);
        }}
      />
    ),
    host,
  );
  const svg = host.querySelector("svg")!;
  // jsdom has no pointer events of its own; a mouse event of that name reaches the same handlers.
  const pointer = (type: string, button = 0) => svg.dispatchEvent(new MouseEvent(type, { button, bubbles: true, cancelable: true }));
  return { svg, commits, pointer };
}

describe("DoodleLayer", () => {
  it("draws each stored stroke as one filled path in its colour, skipping unreadable ones", () => {
    const stored = '[{"c":"#111","w":2,"p":[[1,1,1],[9,9,1]]},{"c":"#222","w":2,"p":[[1,"x",1]]},{"c":"#333","w":3,"p":[[5,5,1]]}]';
    const { svg } = mount(parseDoodle(stored), false);
    const paths = [...svg.querySelectorAll("path")];
    expect(paths.map((p) => p.getAttribute("fill"))).toEqual(["#111", "#333"]);
    expect(paths.every((p) => !/NaN/.test(p.getAttribute("d")!))).toBe(true);
    expect(svg.getAttribute("viewBox")).toBe("0 0 240 240");
    expect(svg.getAttribute("preserveAspectRatio")).toBe("none");
  });

  it("takes no pointer input outside draw mode", () => {
    const { svg, commits, pointer } = mount([], false);
    pointer("pointerdown");
    pointer("pointerup");
    expect(commits).toEqual([]);
    expect(svg.classList.contains("drawing")).toBe(false);
  });

  it.each([
    [0, 1],
    [2, 0],
  ])("with button %d commits %d strokes in draw mode", (button, count) => {
    const { commits, pointer } = mount([], true);
    pointer("pointerdown", button);
    pointer("pointerup");
    expect(commits).toHaveLength(count);
    if (count) expect(commits[0][0]).toMatchObject({ c: "#C0262D", w: 2.4 });
  });

  it("erases the stroke under the pointer and commits the rest", () => {
    const quiet = vi.spyOn(console, "warn").mockImplementation(() => {});
    const near: Stroke = { c: "#111", w: 2, p: [[2, 2, 1]] };
    const far: Stroke = { c: "#222", w: 2, p: [[100, 100, 1]] };
    const { svg, commits, pointer } = mount([near, far], true, true);
    expect(svg.classList.contains("erasing")).toBe(true);
    pointer("pointerdown");
    expect(svg.querySelectorAll("path")).toHaveLength(1);
    pointer("pointerup");
    expect(commits).toEqual([[far]]);
    quiet.mockRestore();
  });
});
