// Fresh ink: text just written is drawn darker for a moment and dries. The
// wet marks are decorations only; they never reach the stored document and
// drying never enters the undo history.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";

export const WET_MS = 1100;
export const DRY_CHECK_MS = 300;
export const MAX_WET_LENGTH = 120;

export const inkSoakKey = new PluginKey<DecorationSet>("inkSoak");

// One running number for the whole page, so every wet stretch is its own.
let inkCounter = 0;

interface WetSpec {
  expires: number;
}

function wetRanges(tr: Transaction): [number, number][] {
  const ranges: [number, number][] = [];
  tr.steps.forEach((step, index) => {
    const later = tr.mapping.slice(index + 1);
    step.getMap().forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const start = later.map(newStart, 1);
      const end = later.map(newEnd, -1);
      if (end > start && end - start <= MAX_WET_LENGTH) ranges.push([start, end]);
    });
  });
  return ranges;
}

function nextSet(tr: Transaction, set: DecorationSet, now: number): DecorationSet {
  const mapped = set.map(tr.mapping, tr.doc);
  if (tr.getMeta(inkSoakKey) === "dry") {
    const expired = mapped.find(undefined, undefined, (spec) => (spec as WetSpec).expires <= now);
    return expired.length ? mapped.remove(expired) : mapped;
  }
  // Changes kept out of the undo history (a document replaced from outside) are not fresh writing.
  if (!tr.docChanged || tr.getMeta("addToHistory") === false) return mapped;
  const added = wetRanges(tr).map(([from, to]) =>
    Decoration.inline(from, to, { class: "ink-wet", "data-ink": String(++inkCounter) }, {
      expires: now + WET_MS,
    } satisfies WetSpec),
  );
  return added.length ? mapped.add(tr.doc, added) : mapped;
}

export const InkSoak = Extension.create({
  name: "inkSoak",
  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key: inkSoakKey,
        state: {
          init: () => DecorationSet.empty,
          apply: (tr, set) => nextSet(tr, set, Date.now()),
        },
        props: {
          decorations: (state) => inkSoakKey.getState(state),
        },
        view: (view) => {
          // The check runs only while some ink is wet: an idle page keeps no timer.
          let timer: ReturnType<typeof setInterval> | undefined;
          const dry = () => view.dispatch(view.state.tr.setMeta(inkSoakKey, "dry").setMeta("addToHistory", false));
          const stop = () => {
            clearInterval(timer);
            timer = undefined;
          };
          const follow = () => {
            const wet = (inkSoakKey.getState(view.state)?.find().length ?? 0) > 0;
            if (wet && timer === undefined) timer = setInterval(dry, DRY_CHECK_MS);
            if (!wet && timer !== undefined) stop();
          };
          follow();
          return { update: follow, destroy: stop };
        },
      }),
    ];
  },
});
