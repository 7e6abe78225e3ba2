// How wide a folded board's strip must be to show its whole name. The width
// of a name is known only once it is drawn in the tag's font, so a hidden copy
// of the folded tag is measured, and the width follows the name, the emoji and
// the fonts as they load. The strip's window is sized by the program, which
// keeps it within its smallest and largest width.
import { createEffect, onCleanup, onMount } from "solid-js";

/** Room a folded strip keeps right of its tag, for the two buttons; the tag's style reads it. */
export const STRIP_ROOM = 96;

/** The strip's width for a tag whose natural width is `tagWidth`. */
export function stripWidthFor(tagWidth: number): number {
  return Math.ceil(tagWidth) + STRIP_ROOM;
}

export function StripMeasure(props: { emoji: string; name: string; onWidth(width: number): void }) {
  let tag!: HTMLDivElement;
  let told: number | null = null;

  function tell(): void {
    // A font that arrives after the page took the board down: a tag out of
    // the page has no width, and would shrink the strip to its least.
    if (!tag.isConnected) return;
    const width = stripWidthFor(tag.getBoundingClientRect().width);
    if (width === told) return;
    told = width;
    props.onWidth(width);
  }

  // A width measured in a fallback font while the tag's font still loads is
  // not told: the strip would change size twice. The font is waited for once;
  // should it never come, the fallback is what shows, and what is told.
  function measure(): void {
    const fonts = document.fonts;
    const style = getComputedStyle(tag);
    const font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    if (fonts && !fonts.check(font, props.name)) {
      void fonts.load(font, props.name).then(tell, tell);
      return;
    }
    tell();
  }

  createEffect(() => {
    void props.emoji;
    void props.name;
    measure();
  });

  // Other fonts (an emoji's) that arrive later may draw the tag wider.
  onMount(() => document.fonts?.addEventListener("loadingdone", tell));
  onCleanup(() => document.fonts?.removeEventListener("loadingdone", tell));

  return (
    <div class="strip-measure" aria-hidden="true">
      <div class="tag" ref={tag}>
        <button type="button" class="tag-emoji" tabindex="-1">
          {props.emoji}
        </button>
        <span class="tag-name">{props.name}</span>
      </div>
    </div>
  );
}
