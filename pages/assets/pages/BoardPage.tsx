// The page of a board window: the board with its pinned notes and strings.
// It keeps nothing of its own beyond what it shows: every change goes to the
// program and the board is loaded again from what the program answers.
import { createMemo, createSignal, For, onCleanup, onMount, Show } from "solid-js";
import { api, events, Subscriptions } from "../api";
import { announceFirstPaint, shell } from "../bridge";
import { SURFACES, entryOf } from "../catalog";
import { shownScale } from "../look";
import { altKeyLabel, shiftKeyLabel } from "../notepaper/keys";
import { popupMenu } from "../notepaper/menus";
import { NotePaper } from "../notepaper/NotePaper";
import { StripPresses } from "../notepaper/presses";
import type { Board, BoardPatch, Link, Note, Settings } from "../records";
import { playSound, setSoundsOn } from "../sounds";
import {
  addsRoom,
  allNotes,
  anchorOf,
  drawingOrder,
  drawnStrings,
  foldOriginOf,
  mergeOrder,
  noteSize,
  orderAfterLoad,
  raise,
  resizeTarget,
  tearsOff,
  toBoardUnits,
  zoomOf,
  type Point,
  type ResizeStart,
} from "../board/layout";
import { emojiEntries, moreEntries, stringEntries, surfaceEntries, type BoardMenuHandlers } from "../board/menus";
import { NameTag } from "../board/NameTag";
import { Strings } from "../board/Strings";
import { STRIP_ROOM, StripMeasure } from "../board/StripMeasure";
import { StripTools, Tools } from "../board/Tools";
import { OneAtATime } from "./oneAtATime";

export const OPEN_FRAME = 14;
export const FOLDED_FRAME = 6;
export const LEAVING_MS = 560;
export const JUST_PINNED_MS = 700;
export const UNFOLDING_MS = 620;
export const FOLD_DELAY_MS = 200;
export const SCALE_SAVE_MS = 120;

/** Reads the board id from the page's query; none gives the empty text. */
export function readBoardId(search: string): string {
  return new URLSearchParams(search).get("id") ?? "";
}

interface Drag {
  id: string;
  /** Grab offset inside the note, board units. */
  dx: number;
  dy: number;
  x: number;
  y: number;
}

function report(error: unknown): void {
  console.error("board page:", error);
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

/** Presses on these count as presses on the bare board, not on anything on it. */
const isBare = (target: EventTarget | null) => target instanceof Element && target.hasAttribute("data-bare");

export function BoardPage(props: { id: string }) {
  const [board, setBoard] = createSignal<Board | null>(null);
  const [settings, setSettings] = createSignal<Settings | null>(null);
  const [notes, setNotes] = createSignal<Note[]>([]);
  const [links, setLinks] = createSignal<Link[]>([]);
  const [leaving, setLeaving] = createSignal<Note[]>([]);
  const [order, setOrder] = createSignal<string[]>([]);
  const [drag, setDrag] = createSignal<Drag | null>(null);
  const [stringMode, setStringMode] = createSignal(false);
  const [stringStart, setStringStart] = createSignal<string | null>(null);
  const [pointer, setPointer] = createSignal<Point>({ x: 0, y: 0 });
  const [dropTarget, setDropTarget] = createSignal(false);
  const [justPinned, setJustPinned] = createSignal<string | null>(null);
  const [renaming, setRenaming] = createSignal(false);
  const [folding, setFolding] = createSignal(false);
  const [unfolding, setUnfolding] = createSignal(false);

  const subscriptions = new Subscriptions();
  const backgroundPresses = new StripPresses();
  const scaleTimers = new Map<string, ReturnType<typeof setTimeout>>();
  let unfoldingTimer: ReturnType<typeof setTimeout> | undefined;
  let justPinnedTimer: ReturnType<typeof setTimeout> | undefined;
  let resizeStart: ResizeStart | null = null;
  let resizeAddsRoom = false;

  const zoom = () => zoomOf(board());
  const collapsed = () => board()?.collapsed === true;
  const shown = createMemo(() => allNotes(notes(), leaving()));
  const byId = createMemo(() => new Map(shown().map((note) => [note.id, note])));
  const stacked = createMemo(() => drawingOrder(shown(), order()));
  const rank = createMemo(() => new Map(stacked().map((note, index) => [note.id, index])));
  // The notes' elements keep one order for their whole life, so a note that
  // comes to the top is not moved in the document (which would take the
  // focus from its writing); the stacking order is drawn with z-index.
  const mounted = createMemo<string[]>((previous) => {
    const ids = shown().map((note) => note.id);
    return mergeOrder(previous, ids, ids);
  }, []);

  const placeOf = (note: Note): Point => {
    const dragged = drag();
    return dragged && dragged.id === note.id ? { x: dragged.x, y: dragged.y } : { x: note.x, y: note.y };
  };
  const strings = createMemo(() => drawnStrings(links(), shown(), placeOf));
  const liveString = createMemo(() => {
    const start = stringStart();
    const note = start ? byId().get(start) : undefined;
    return note ? { from: anchorOf(note, placeOf(note)), to: pointer() } : null;
  });

  // ---- loading ----

  function takeBoard(next: Board): void {
    const current = board();
    if (current?.collapsed && !next.collapsed) {
      setUnfolding(true);
      clearTimeout(unfoldingTimer);
      unfoldingTimer = setTimeout(() => setUnfolding(false), UNFOLDING_MS);
    }
    setBoard(next);
  }

  let loadsStarted = 0;
  let newestShown = 0;

  /** Loads the board, its notes and its strings; an answer older than one already shown is dropped. */
  function load(): Promise<void> {
    const ticket = ++loadsStarted;
    return Promise.all([api.getBoard(props.id), api.boardNotes(props.id), api.boardLinks(props.id)]).then(
      ([loadedBoard, loadedNotes, loadedLinks]) => {
        if (ticket < newestShown) return;
        newestShown = ticket;
        takeBoard(loadedBoard);
        setNotes(loadedNotes);
        setLinks(loadedLinks);
        setOrder((previous) => orderAfterLoad(previous, loadedNotes, leaving()));
      },
    );
  }
  const reload = () => void load().catch(report);

  const replaceNote = (changed: Note) =>
    setNotes((list) => (list.some((note) => note.id === changed.id) ? list.map((note) => (note.id === changed.id ? changed : note)) : list));

  function noteLeaving(noteId: string): void {
    const note = byId().get(noteId);
    if (!note) return;
    const copy = { ...note };
    setLeaving((list) => [...list.filter((other) => other.id !== noteId), copy]);
    setTimeout(() => setLeaving((list) => list.filter((other) => other !== copy)), LEAVING_MS);
  }

  function notePinned(noteId: string): void {
    load().then(() => {
      setOrder((previous) => raise(previous, noteId));
      setJustPinned(noteId);
      clearTimeout(justPinnedTimer);
      justPinnedTimer = setTimeout(() => setJustPinned(null), JUST_PINNED_MS);
    }, report);
  }

  function subscribe(): void {
    subscriptions.on(events.dataChanged, reload);
    subscriptions.on(events.boardChanged, (changed) => {
      if (changed?.id === props.id) takeBoard(changed);
    });
    subscriptions.on(events.noteChanged, (changed) => {
      if (changed?.boardId === props.id && drag()?.id !== changed.id) replaceNote(changed);
    });
    subscriptions.on(events.boardHover, (hover) => setDropTarget(hover?.boardId === props.id));
    subscriptions.on(events.notePinned, (pinned) => {
      if (pinned?.boardId === props.id) notePinned(pinned.noteId);
    });
    subscriptions.on(events.noteLeaving, (payload) => {
      if (payload?.noteId) noteLeaving(payload.noteId);
    });
    subscriptions.on(events.settingsChanged, (changed) => {
      setSettings(changed);
      setSoundsOn(changed.sounds);
    });
  }

  // ---- the board's own changes ----

  const patch = (change: BoardPatch) => {
    if (!board()) return;
    api.updateBoard(props.id, change).then(takeBoard, report);
  };

  async function fold(): Promise<void> {
    const current = board();
    if (!current || current.collapsed || folding()) return;
    setStringMode(false);
    setRenaming(false);
    setStringStart(null);
    setFolding(true);
    playSound("swoosh");
    try {
      await wait(prefersReducedMotion() ? 0 : FOLD_DELAY_MS);
      takeBoard(await api.setBoardCollapsed(props.id, true));
    } catch (error) {
      report(error);
    } finally {
      setFolding(false);
    }
  }

  function unfold(): void {
    if (!collapsed()) return;
    playSound("pop");
    api.setBoardCollapsed(props.id, false).then(takeBoard, report);
  }

  function startRename(): void {
    if (board()) setRenaming(true);
  }

  function commitRename(text: string): void {
    if (!renaming()) return;
    setRenaming(false);
    const name = text.trim();
    const current = board();
    if (current && name !== "" && name !== current.name) patch({ name });
  }

  function toggleStringMode(): void {
    setStringMode(!stringMode());
    setStringStart(null);
  }

  const newNoteHere = () => void api.newNote(props.id, null, false).catch(report);

  const menuHandlers: BoardMenuHandlers = {
    patch,
    run: (act) => void act().catch(report),
    unfold,
    fold: () => void fold(),
    rename: startRename,
    newNote: newNoteHere,
    toggleStringMode,
  };

  function moreMenu(): void {
    const current = board();
    if (current) popupMenu(moreEntries(current, menuHandlers)).catch(report);
  }

  // ---- presses on the board ----

  function backgroundDown(event: PointerEvent): void {
    if (event.button !== 0 || !isBare(event.target) || !board()) return;
    if (stringMode()) {
      setStringStart(null);
      return;
    }
    if (backgroundPresses.press(event.timeStamp)) {
      if (collapsed()) {
        unfold();
      } else {
        const at = toBoardUnits(event.clientX, event.clientY, zoom());
        api.newNote(props.id, [at.x, at.y], false).catch(report);
      }
      return;
    }
    api.beginDrag().catch(report);
    shell.startMove().catch(report);
  }

  function trackPointer(event: PointerEvent): void {
    if (stringStart() !== null) setPointer(toBoardUnits(event.clientX, event.clientY, zoom()));
  }

  // ---- dragging a note ----

  function listenToDrag(on: boolean): void {
    const change = on ? window.addEventListener : window.removeEventListener;
    change("pointermove", dragMove);
    change("pointerup", dragEnd);
    change("pointercancel", dragEnd);
  }

  function startNoteDrag(note: Note, event: PointerEvent): void {
    const z = zoom();
    setOrder((previous) => raise(previous, note.id));
    setDrag({ id: note.id, dx: event.clientX / z - note.x, dy: event.clientY / z - note.y, x: note.x, y: note.y });
    listenToDrag(true);
  }

  function dragMove(event: PointerEvent): void {
    const dragged = drag();
    if (!dragged) return;
    const z = zoom();
    if (tearsOff(event.clientX, event.clientY, window.innerWidth, window.innerHeight)) {
      listenToDrag(false);
      setDrag(null);
      playSound("pop");
      setNotes((list) => list.filter((note) => note.id !== dragged.id));
      // The note is gone from the page at once; should the program refuse,
      // loading again brings it back where it is stored.
      api.tearOffNote(dragged.id, event.screenX, event.screenY, dragged.dx * z, dragged.dy * z).catch((error) => {
        report(error);
        reload();
      });
      return;
    }
    setDrag({ ...dragged, x: event.clientX / z - dragged.dx, y: event.clientY / z - dragged.dy });
  }

  function dragEnd(): void {
    listenToDrag(false);
    const dragged = drag();
    if (!dragged) return;
    setNotes((list) => list.map((note) => (note.id === dragged.id ? { ...note, x: dragged.x, y: dragged.y } : note)));
    setDrag(null);
    // Loading afterwards also puts back a note whose move was refused.
    api.moveNoteOnBoard(dragged.id, dragged.x, dragged.y).catch(report).then(reload);
  }

  // ---- scaling a note ----

  function scaleNote(id: string, scale: number): void {
    setNotes((list) => list.map((note) => (note.id === id ? { ...note, scale, collapsed: false } : note)));
    clearTimeout(scaleTimers.get(id));
    scaleTimers.set(
      id,
      setTimeout(() => {
        scaleTimers.delete(id);
        api.setNoteScale(id, scale).catch(report);
      }, SCALE_SAVE_MS),
    );
  }

  // ---- strings ----

  function pickForString(note: Note, event: MouseEvent): void {
    const start = stringStart();
    if (start === null) {
      setPointer(toBoardUnits(event.clientX, event.clientY, zoom()));
      setStringStart(note.id);
      playSound("pin");
      return;
    }
    setStringStart(null);
    if (start === note.id) {
      reload();
      return;
    }
    playSound("pin");
    api
      .addLink(props.id, start, note.id)
      .then(() => api.haptic())
      .catch(report)
      .then(reload);
  }

  function stringMenu(link: Link): void {
    popupMenu(
      stringEntries(
        link,
        (color) => void api.setLinkColor(link.id, color).catch(report),
        () => void api.deleteLink(link.id).catch(report),
      ),
    ).catch(report);
  }

  // ---- resizing the board ----

  const resizes = new OneAtATime<{ w: number; h: number; proportional: boolean }, Board>(
    (size) => api.resizeBoard(props.id, size.w, size.h, size.proportional),
    takeBoard,
    report,
  );

  function cornerDown(event: PointerEvent): void {
    const current = board();
    if (event.button !== 0 || !current) return;
    event.preventDefault();
    event.stopPropagation();
    (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
    resizeStart = { screenX: event.screenX, screenY: event.screenY, w: current.w, h: current.h };
    resizeAddsRoom = addsRoom(event);
  }

  // Whether a corner drag adds room is known from the press and from the keys
  // themselves, not from each move: the engine also sends moves of its own
  // when the board changes under the pointer, and those say no key is held.
  // A move that says one is held is believed, as the window may not have the
  // keyboard to hear the key go down.
  function cornerMove(event: PointerEvent): void {
    if (!resizeStart) return;
    if (addsRoom(event)) resizeAddsRoom = true;
    resizes.request({ ...resizeTarget(resizeStart, event.screenX, event.screenY), proportional: !resizeAddsRoom });
  }

  function resizeKeys(event: KeyboardEvent): void {
    if (resizeStart && (event.key === "Shift" || event.key === "Alt")) resizeAddsRoom = addsRoom(event);
  }

  const cornerEnd = () => {
    resizeStart = null;
  };

  // ---- life ----

  function keyDown(event: KeyboardEvent): void {
    resizeKeys(event);
    if (event.key === "Escape" && stringMode()) {
      setStringMode(false);
      setStringStart(null);
    }
  }

  onMount(() => {
    window.addEventListener("keydown", keyDown);
    window.addEventListener("keyup", resizeKeys);
    api.getSettings().then((loaded) => {
      setSoundsOn(loaded.sounds);
      setSettings(loaded);
    }, report);
    load()
      .catch(report)
      .then(() => {
        announceFirstPaint();
        if (!disposed) subscribe();
      });
  });

  let disposed = false;
  onCleanup(() => {
    disposed = true;
    subscriptions.stopAll();
    window.removeEventListener("keydown", keyDown);
    window.removeEventListener("keyup", resizeKeys);
    listenToDrag(false);
    clearTimeout(unfoldingTimer);
    clearTimeout(justPinnedTimer);
  });

  // ---- drawing ----

  const surface = () => entryOf(SURFACES, board()?.surface, "cork").key;
  const rootClass = () =>
    [
      "board",
      surface(),
      collapsed() ? "collapsed" : "",
      folding() ? "folding" : "",
      unfolding() ? "unfolding" : "",
      dropTarget() ? "drop-target" : "",
      stringMode() ? "string-mode" : "",
    ]
      .filter((name) => name !== "")
      .join(" ");

  const stringHint = () =>
    `${stringStart() === null ? "Click a note, then another, to tie them with string" : "Now click the note to tie it to"} · Esc to stop`;

  function PinnedNote(noteProps: { id: string }) {
    const note = () => byId().get(noteProps.id);
    const dragging = () => drag()?.id === noteProps.id;
    return (
      <Show when={note()}>
        {(current) => {
          const place = () => placeOf(current());
          const size = () => noteSize(current());
          const origin = () => foldOriginOf(place(), zoom());
          const index = () => rank().get(noteProps.id) ?? 0;
          return (
            <div
              class="pinned"
              classList={{ dragging: dragging() }}
              data-note={noteProps.id}
              style={{
                left: `${place().x}px`,
                top: `${place().y}px`,
                width: `${size().width}px`,
                height: `${size().height}px`,
                "z-index": dragging() ? shown().length + 50 : index() + 1,
                "transform-origin": `${origin().x}px ${origin().y}px`,
                "--order": Math.min(index(), 12),
              }}
            >
              <NotePaper
                note={current()}
                settings={settings()!}
                mode="board"
                zoom={shownScale(current())}
                outerZoom={zoom()}
                lifted={dragging()}
                justPinned={justPinned() === noteProps.id}
                onUpdate={replaceNote}
                onStripDown={(event) => startNoteDrag(current(), event)}
                onScale={(scale) => scaleNote(noteProps.id, scale)}
              />
              <Show when={stringMode()}>
                <div
                  class="catcher"
                  classList={{ from: stringStart() === noteProps.id }}
                  onPointerDown={(event) => {
                    event.stopPropagation();
                    event.preventDefault();
                  }}
                  onClick={(event) => pickForString(current(), event)}
                />
              </Show>
            </div>
          );
        }}
      </Show>
    );
  }

  return (
    <Show when={board() !== null && settings() !== null}>
      <div
        class={rootClass()}
        style={{ "--frame": `${collapsed() ? FOLDED_FRAME : OPEN_FRAME}px`, "--strip-room": `${STRIP_ROOM}px` }}
        title={collapsed() ? "Double-click to open the board" : undefined}
        data-bare
        onPointerDown={backgroundDown}
        onPointerMove={trackPointer}
      >
        <div class="surface" data-bare />
        <Show when={!collapsed()}>
          <Show when={shown().length === 0}>
            <div class="empty">Double-click to add a note — or drag one here</div>
          </Show>
          <div
            class="content"
            data-bare
            style={{ transform: `scale(${zoom()})`, width: `${100 / zoom()}%`, height: `${100 / zoom()}%` }}
          >
            <div class="notes">
              <For each={mounted()}>{(id) => <PinnedNote id={id} />}</For>
            </div>
            <Strings strings={strings()} live={liveString()} onPick={stringMenu} />
          </div>
        </Show>
        <NameTag
          emoji={board()!.emoji}
          name={board()!.name}
          renaming={renaming()}
          onRename={startRename}
          onCommit={commitRename}
          onCancel={() => setRenaming(false)}
          onEmoji={() => void popupMenu(emojiEntries(patch)).catch(report)}
        />
        <StripMeasure
          emoji={board()!.emoji}
          name={board()!.name}
          onWidth={(width) => void api.fitBoardStrip(props.id, width).catch(report)}
        />
        <Show
          when={!collapsed()}
          fallback={<StripTools onOpen={unfold} onMore={moreMenu} />}
        >
          <Tools
            stringMode={stringMode()}
            inFront={board()!.layer === "top"}
            onNewNote={newNoteHere}
            onStringMode={toggleStringMode}
            onSurface={() => void popupMenu(surfaceEntries(board()!, patch)).catch(report)}
            onFront={() => patch({ layer: board()!.layer === "top" ? "wallpaper" : "top" })}
            onFold={() => void fold()}
            onHide={() => patch({ placement: "hidden" })}
            onMore={moreMenu}
          />
          <div
            class="board-corner"
            title={`Drag to resize — everything on the board grows or shrinks with it. Hold ${altKeyLabel()} or ${shiftKeyLabel()} to add room instead.`}
            onPointerDown={cornerDown}
            onPointerMove={cornerMove}
            onPointerUp={cornerEnd}
            onPointerCancel={cornerEnd}
          />
        </Show>
        {/* A note dragged over the board says "Let go to pin it" itself, where the pointer is; the board
            shows only where it will land (its ring and glow), so that one label shows, not two. */}
        <Show when={stringMode() && !dropTarget()}>
          <div class="hint">{stringHint()}</div>
        </Show>
      </div>
    </Show>
  );
}
