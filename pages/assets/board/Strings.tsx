// The strings between notes, drawn over them in board units; the live string
// follows the pointer from the note picked first in string mode.
import { Index, Show } from "solid-js";
import { YARNS } from "../catalog";
import type { Link } from "../records";
import { stringPath, type DrawnString, type Point } from "./layout";

export interface StringsProps {
  strings: DrawnString[];
  /** The live string's two ends, while one is being tied. */
  live: { from: Point; to: Point } | null;
  onPick(link: Link): void;
}

export function Strings(props: StringsProps) {
  return (
    <svg class="strings" width="100%" height="100%">
      <Index each={props.strings}>
        {(drawn) => (
          <path
            class="thread"
            data-link={drawn().link.id}
            d={drawn().path}
            stroke={drawn().hex}
            onPointerDown={(event) => {
              if (event.button !== 0) return;
              event.stopPropagation();
              event.preventDefault();
            }}
            onClick={() => props.onPick(drawn().link)}
          />
        )}
      </Index>
      <Show when={props.live}>
        {(live) => <path class="thread live" d={stringPath(live().from, live().to)} stroke={YARNS[0].hex} />}
      </Show>
    </svg>
  );
}
