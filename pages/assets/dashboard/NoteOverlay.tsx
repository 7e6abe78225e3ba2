// One note opened over the dashboard in the live note component. Its edits
// save as they are typed; closing, hiding and trashing send the last of them
// first.
import { createSignal, onCleanup, onMount, Show } from "solid-js";
import { api } from "../api";
import { shapeOf } from "../look";
import type { NotePaperHandle } from "../notepaper/NotePaper";
import type { Note, NoteListItem, Settings } from "../records";

export const OVERLAY_FOCUS_DELAY_MS = 50;

type NotePaperModule = typeof import("../notepaper/NotePaper");
let notePaperModule: Promise<NotePaperModule> | null = null;

/**
 * The live note component and the editor under it: most of the pages' code,
 * which the cards never need, so the dashboard's first load goes without it.
 * Loaded once; the page asks for it ahead of the first opened note.
 */
export function loadNotePaper(): Promise<NotePaperModule> {
  if (!notePaperModule) {
    notePaperModule = import("../notepaper/NotePaper");
    notePaperModule.catch(() => (notePaperModule = null)); // the next open tries again
  }
  return notePaperModule;
}

export interface NoteOverlayProps {
  note: NoteListItem;
  settings: Settings;
  onClose: () => void;
  onTrash: () => void;
  onHide: () => void;
}

export function NoteOverlay(props: NoteOverlayProps) {
  const [copy, setCopy] = createSignal<Note>({ ...props.note });
  const shape = () => shapeOf(copy().shape);
  const zoom = () => Math.min(1.7, 420 / shape().width);
  const [component, setComponent] = createSignal<NotePaperModule["NotePaper"]>();
  let paper: NotePaperHandle | undefined;
  let focusDue = false;

  const flushThen = (next: () => void) => {
    const flushed = paper ? paper.flush() : Promise.resolve();
    flushed.catch((error) => console.error("the note could not be saved:", error)).finally(next);
  };
  const close = () => flushThen(props.onClose);

  // Not wrapped: a failure shows nothing and leaves the overlay open.
  const putHere = (here: boolean) =>
    flushThen(() => api.showNote(copy().id, here).then(props.onClose, (error) => console.error("show_note failed:", error)));

  // Heard before the note's own keys, so an Escape that ends drawing does not also close.
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Escape" && !document.querySelector(".overlay .stage.drawing")) close();
  };
  let focusTimer: ReturnType<typeof setTimeout> | undefined;
  // The editor is focused a moment after opening, or as soon as it is there when it comes later.
  const takeHandle = (handle: NotePaperHandle) => {
    paper = handle;
    if (focusDue) handle.focusEditor(true);
  };
  onMount(() => {
    window.addEventListener("keydown", onKey, true);
    focusTimer = setTimeout(() => {
      focusDue = true;
      paper?.focusEditor(true);
    }, OVERLAY_FOCUS_DELAY_MS);
    loadNotePaper().then(
      (loaded) => setComponent(() => loaded.NotePaper),
      (error) => console.error("the note editor could not be loaded:", error),
    );
  });
  onCleanup(() => {
    window.removeEventListener("keydown", onKey, true);
    clearTimeout(focusTimer);
  });

  return (
    <div
      class="overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div class="overlay-panel" role="dialog" aria-label="Note">
        <div class="overlay-note" style={{ width: `${shape().width * zoom()}px`, height: `${shape().height * zoom()}px` }}>
          <Show when={component()}>
            {(NotePaper) => {
              const Paper = NotePaper();
              return (
                <Paper note={copy()} settings={props.settings} mode="dashboard" zoom={zoom()} onUpdate={setCopy} ref={takeHandle} />
              );
            }}
          </Show>
        </div>
        <div class="overlay-side">
          <p class="overlay-location">{props.note.location}</p>
          <Show
            when={copy().hidden}
            fallback={
              <button class="btn" onClick={() => flushThen(props.onHide)}>
                Hide from desktop
              </button>
            }
          >
            <button class="btn primary" onClick={() => putHere(true)}>
              Put on this desktop
            </button>
            <Show when={copy().boardId}>
              <button class="btn" onClick={() => putHere(false)}>
                Back on its board
              </button>
            </Show>
          </Show>
          <button class="btn danger" onClick={() => flushThen(props.onTrash)}>
            Move to Trash
          </button>
          <button class="btn" onClick={close}>
            Done
          </button>
          <p class="overlay-tip">Changes save as you type. Esc to close.</p>
        </div>
      </div>
    </div>
  );
}
