import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { StripMeasure, STRIP_ROOM, stripWidthFor } from "../assets/board/StripMeasure";

// jsdom lays nothing out: the measured tag is as wide as 9.5 px per character
// of its text, as a font would draw it.
const PER_CHARACTER = 9.5;
let perCharacter = PER_CHARACTER;

interface FontsStandIn {
  loaded: boolean;
  finish(): void;
  check: ReturnType<typeof vi.fn>;
  load: ReturnType<typeof vi.fn>;
  addEventListener: ReturnType<typeof vi.fn>;
  removeEventListener: ReturnType<typeof vi.fn>;
}

/** The tag's font still loading: check() says no until finish(), which settles load(). */
function fontsLoading(): FontsStandIn {
  let finish!: () => void;
  const done = new Promise<void>((resolve) => (finish = resolve));
  const fonts: FontsStandIn = {
    loaded: false,
    finish: () => {
      fonts.loaded = true;
      finish();
    },
    check: vi.fn(() => fonts.loaded),
    load: vi.fn(() => done.then(() => [])),
    addEventListener: vi.fn(),
    removeEventListener: vi.fn(),
  };
  return fonts;
}

let dispose: (() => void) | null = null;

function mount(emoji: string, name: string) {
  const [current, setCurrent] = createSignal({ emoji, name });
  const widths: number[] = [];
  const host = document.createElement("div");
  document.body.append(host);
  dispose = render(
    () => <StripMeasure emoji={current().emoji} name={current().name} onWidth={(width) => widths.push(width)} />,
    host,
  );
  return { host, widths, change: (fields: Partial<{ emoji: string; name: string }>) => setCurrent({ ...current(), ...fields }) };
}

beforeEach(() => {
  perCharacter = PER_CHARACTER;
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const width = this.classList.contains("tag") ? (this.textContent ?? "").length * perCharacter : 0;
    return { x: 0, y: 0, width, height: 22, top: 0, left: 0, right: width, bottom: 22, toJSON: () => ({}) } as DOMRect;
  });
});

afterEach(() => {
  dispose?.();
  dispose = null;
  document.body.innerHTML = "";
  vi.restoreAllMocks();
  Reflect.deleteProperty(document, "fonts");
});

describe("the folded strip's width", () => {
  it.each([
    [0, STRIP_ROOM],
    [104, 104 + STRIP_ROOM],
    [104.2, 105 + STRIP_ROOM],
  ])("is a tag %s px wide and the room for the buttons, in whole pixels up", (tag, strip) => {
    expect(stripWidthFor(tag)).toBe(strip);
  });

  it("is told for the name and emoji shown, again when either changes, and not again for the same width", () => {
    const m = mount("📌", "Folded board");
    // The emoji is two UTF-16 units here: 14 characters of text in all.
    expect(m.widths).toEqual([stripWidthFor(14 * PER_CHARACTER)]);
    m.change({ name: "Folded boards" });
    m.change({ emoji: "🎯" });
    m.change({ name: "Folded board" });
    expect(m.widths).toEqual([stripWidthFor(14 * PER_CHARACTER), stripWidthFor(15 * PER_CHARACTER), stripWidthFor(14 * PER_CHARACTER)]);
    expect(m.host.querySelector(".strip-measure")!.getAttribute("aria-hidden")).toBe("true");
  });

  it("waits for the tag's font before it tells a width", async () => {
    const fonts = fontsLoading();
    Object.defineProperty(document, "fonts", { value: fonts, configurable: true });
    const m = mount("📌", "Trip");
    expect(m.widths).toEqual([]);
    // The font of the tag as its style gives it, for the name's letters.
    expect(fonts.load).toHaveBeenCalledWith(expect.any(String), "Trip");
    fonts.finish();
    await vi.waitFor(() => expect(m.widths).toEqual([stripWidthFor(6 * PER_CHARACTER)]));
    // A font that loads later (an emoji's, say) draws the tag wider: measured again.
    const [event, loaded] = fonts.addEventListener.mock.calls[0] as [string, () => void];
    expect(event).toBe("loadingdone");
    perCharacter = 12;
    loaded();
    expect(m.widths).toEqual([stripWidthFor(6 * PER_CHARACTER), stripWidthFor(6 * 12)]);
  });

  it("tells nothing once it is gone, though the tag's font arrives after", async () => {
    const fonts = fontsLoading();
    Object.defineProperty(document, "fonts", { value: fonts, configurable: true });
    const m = mount("📌", "Trip");
    dispose!();
    dispose = null;
    fonts.finish();
    await vi.waitFor(() => expect(fonts.load).toHaveBeenCalledTimes(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(m.widths).toEqual([]);
  });

  it("tells the width it has when the tag's font cannot be loaded", async () => {
    const fonts = fontsLoading();
    fonts.load.mockImplementation(() => Promise.reject(new Error("no font")));
    Object.defineProperty(document, "fonts", { value: fonts, configurable: true });
    const m = mount("📌", "Trip");
    await vi.waitFor(() => expect(m.widths).toEqual([stripWidthFor(6 * PER_CHARACTER)]));
    expect(fonts.load).toHaveBeenCalledTimes(1);
  });
});
