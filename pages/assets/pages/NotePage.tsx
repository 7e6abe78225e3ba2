// The page of a note window: one note, drawn m pixels inside a transparent
// margin, moved by the system when its strip is dragged and resized by the
// program when its corner is.
import { createEffect, createSignal, onCleanup, onMount, Show } from "solid-js";
import { api, events, Subscriptions } from "../api";
import { announceFirstPaint, shell } from "../bridge";
import { afterFrameDrawn } from "../frames";
import { paperHex, shapeOf } from "../look";
import { NotePaper, type NotePaperHandle } from "../notepaper/NotePaper";
import { menuFocusReturning } from "../notepaper/menus";
import type { Note, Settings } from "../records";
import { setSoundsOn } from "../sounds";
import { OneAtATime } from "./oneAtATime";

/** How far apart a press and the window's focus still belong to one click. */
const CLICK_FOCUS_MS = 150;

export interface NoteAddress {
  id: string;
  /** The transparent margin around the paper, in CSS pixels. */
  m: number;
  enter: string;
  /** How far the writing was scrolled when the note fell asleep, in CSS pixels. */
  scroll: number;
}

const positive = (value: string | null) => {
  const number = Number(value ?? "0");
  return Number.isFinite(number) && number > 0 ? number : 0;
};

/** Reads `id`, `m`, `enter` and `scroll` from the page's query. */
export function readNoteAddress(search: string): NoteAddress {
  const query = new URLSearchParams(search);
  return {
    id: query.get("id") ?? "",
    m: positive(query.get("m")),
    enter: query.get("enter") ?? "",
    scroll: positive(query.get("scroll")),
  };
}

/**
 * The settings as this window can show them. A window made without a margin
 * (effects off, or a screen that composites nothing) is opaque paper to its
 * edges: a tilted or drooping sheet would bare its corners, so it draws the
 * flat, straight sheet of effects off, whatever the settings say now.
 */
export function shownSettings(settings: Settings, m: number): Settings {
  return m > 0 || !settings.effects ? settings : { ...settings, effects: false };
}

function report(error: unknown): void {
  console.error("note page:", error);
}

/**
 * What the page shows, for the picture the program keeps of it while the note
 * sleeps: the note, the settings and the age level it is drawn with, as JSON
 * text; null while it is not settled (still loading, an effect, a drag, a
 * save or a resize under way), when a picture would catch a moment.
 */
export function pictureState(
  note: Note | null,
  settings: Settings | null,
  paper: NotePaperHandle | undefined,
  moving: boolean,
): string | null {
  if (!note || !settings || !paper || moving || !paper.settled()) return null;
  return JSON.stringify({ note, settings, age: paper.age() });
}

/** An animation under way that ends by itself (a fade, a transition); the caret's endless blink is none. */
function ending(animation: Animation): boolean {
  const timing = animation.effect?.getComputedTiming();
  return animation.playState === "running" && !!timing && timing.endTime !== Infinity;
}

/**
 * What `read` says the page shows, once the window shows it: the picture the
 * program takes next is the window's own last frame, and on a busy machine the
 * frames can come seconds after the page has changed (a hover's toolbar still
 * there after the pointer has left, the writing's old scroll). Null while
 * an animation plays, or when the page changed while its frame came: a picture
 * then would keep a moment, or an older look.
 */
export async function shownPictureState(
  read: () => string | null,
  doc: Pick<Document, "getAnimations"> = document,
  win: Parameters<typeof afterFrameDrawn>[1] = window,
): Promise<string | null> {
  const settled = () => (doc.getAnimations().some(ending) ? null : read());
  const before = settled();
  if (before === null) return null;
  await new Promise<void>((shown) => afterFrameDrawn(shown, win));
  return settled() === before ? before : null;
}

export function NotePage(props: NoteAddress) {
  const label = `note-${props.id}`;
  const [note, setNote] = createSignal<Note | null>(null);
  const [settings, setSettings] = createSignal<Settings | null>(null);
  const [width, setWidth] = createSignal(window.innerWidth);
  const [lifted, setLifted] = createSignal(props.enter === "lift");
  const [overBoard, setOverBoard] = createSignal(false);
  const subscriptions = new Subscriptions();
  let paper: NotePaperHandle | undefined;

  const zoom = () => {
    const current = note();
    return current ? (width() - 2 * props.m) / shapeOf(current.shape).width : 1;
  };

  const scales = new OneAtATime<number, Note>(
    (scale) => api.setNoteScale(props.id, scale),
    (result) => setNote((current) => (current ? { ...current, scale: result.scale, collapsed: result.collapsed } : current)),
    report,
  );

  function startDrag(): void {
    setLifted(true);
    api.beginDrag().catch(report);
    shell.startMove().catch(report);
  }

  const onResize = () => setWidth(window.innerWidth);

  // The window manager gives the window the focus around the click that asked
  // for it, before or after the press reaches the page. A press into the
  // writing places the caret itself, a press on the strip or the toolbar
  // leaves it where it was (a note picked up to be moved does not scroll), and
  // so does the focus a closing menu gives back; only focus that comes without
  // either puts the caret at the end. Focus that comes before the page has
  // drawn is the focus it was shown with, as a page that opens focused has it
  // (the caret at the end, the writing where it was): the spare page a waking
  // note takes over hears of the focus the click gave the window while it is
  // still making the note, and the press the program held for it comes only
  // once it has drawn.
  let pressedAt = Number.NEGATIVE_INFINITY;
  let drawn = false;
  let focusTimer: ReturnType<typeof setTimeout> | undefined;
  const cancelFocus = () => {
    clearTimeout(focusTimer);
    focusTimer = undefined;
  };
  const onPointerDown = () => {
    pressedAt = performance.now();
    cancelFocus();
  };
  const onFocus = () => {
    cancelFocus();
    if (performance.now() - pressedAt < CLICK_FOCUS_MS || menuFocusReturning()) return;
    if (!drawn) return paper?.focusEditor(false);
    focusTimer = setTimeout(() => {
      focusTimer = undefined;
      paper?.focusEditor(true);
    }, CLICK_FOCUS_MS);
  };

  const pictureWindow = window as unknown as {
    __quovaPictureState?: () => string | null;
    __quovaWritingScroll?: () => number;
    __quovaShownPicture?: () => Promise<string | null>;
  };
  pictureWindow.__quovaPictureState = () =>
    pictureState(note(), settings(), paper, lifted() || overBoard() || scales.busy);
  // A note that wakes shows its writing scrolled as it was when it fell asleep.
  pictureWindow.__quovaWritingScroll = () => paper?.writingScroll() ?? 0;
  // What the program asks before it takes the picture: how far the writing is
  // scrolled and what the page shows, once the window shows it.
  pictureWindow.__quovaShownPicture = () =>
    shownPictureState(() => {
      const shown = pictureWindow.__quovaPictureState?.() ?? null;
      if (shown === null) return null;
      const top = Math.round(pictureWindow.__quovaWritingScroll?.() ?? 0);
      return `${top > 0 ? top : 0} ${shown}`;
    });

  onMount(() => {
    window.addEventListener("resize", onResize);
    window.addEventListener("focus", onFocus);
    window.addEventListener("pointerdown", onPointerDown, true);
    Promise.all([api.getNote(props.id), api.getSettings()]).then(([loaded, loadedSettings]) => {
      setSoundsOn(loadedSettings.sounds);
      setSettings(loadedSettings);
      setNote(loaded);
      void announceFirstPaint().then(() => (drawn = true));
      subscriptions.on(events.noteChanged, (changed) => {
        if (changed?.id === props.id) setNote(changed);
      });
      subscriptions.on(events.dragEnd, (payload) => {
        if (payload?.label === label) setLifted(false);
      });
      subscriptions.on(events.boardHover, (payload) => {
        if (payload?.noteId === props.id) setOverBoard(!!payload.boardId);
      });
      subscriptions.on(events.settingsChanged, (changed) => {
        setSettings(changed);
        setSoundsOn(changed.sounds);
      });
    }, report);
  });

  onCleanup(() => {
    delete pictureWindow.__quovaPictureState;
    delete pictureWindow.__quovaWritingScroll;
    delete pictureWindow.__quovaShownPicture;
    subscriptions.stopAll();
    window.removeEventListener("resize", onResize);
    window.removeEventListener("focus", onFocus);
    window.removeEventListener("pointerdown", onPointerDown, true);
    cancelFocus();
  });

  createEffect(() => {
    const current = note();
    const background = props.m > 0 || !current ? "transparent" : paperHex(current.color);
    document.documentElement.style.background = background;
    document.body.style.background = background;
  });

  return (
    <Show when={note() !== null && settings() !== null}>
      <div class="note-holder" style={{ left: `${props.m}px`, top: `${props.m}px` }}>
        <NotePaper
          note={note()!}
          settings={shownSettings(settings()!, props.m)}
          mode="desktop"
          zoom={zoom()}
          enter={props.enter}
          scroll={props.scroll}
          lifted={lifted()}
          overBoard={overBoard()}
          onUpdate={setNote}
          onStripDown={startDrag}
          onScale={(scale) => scales.request(scale)}
          ref={(handle) => {
            paper = handle;
            // A note opens showing its beginning, the caret ready at its end.
            if (document.hasFocus()) handle.focusEditor(false);
          }}
        />
      </div>
    </Show>
  );
}
