// One live note: the sheet with its writing, drawing, toolbar, menus, effects
// and sounds. It saves every change itself and hands each note the program
// returns to its page through `onUpdate`; the page decides what moving and
// scaling mean. Used by the note windows, the boards and the dashboard.
import { createEffect, createMemo, createSignal, on, onCleanup, onMount, Show, untrack } from "solid-js";
import { api, events, Subscriptions } from "../api";
import { FRONT_PIN, PAPERS, entryOf } from "../catalog";
import { DoodleLayer } from "../doodle/DoodleLayer";
import { parseDoodle, serializeDoodle, type Stroke } from "../doodle/doodle";
import { createNoteEditor, loadContent, type NoteEditor } from "../editor/editor";
import { ageLevel, cornerScale, inkHex, paperHex, paperStyle, penOf, pinColorOf, shapeOf, shownScale, tiltOf, toolbarMode } from "../look";
import type { Note, NotePatch, Settings } from "../records";
import { playSound } from "../sounds";
import { colorItems, menuOpen, noteMenu, penInkSizeMenu, popupMenu, type NoteMenuHandlers, type NoteMode } from "./menus";
import { StripPresses } from "./presses";
import { NoteSaver } from "./saver";
import { Toolbar } from "./Toolbar";
import "../paper.css";
import "./notepaper.css";

export const AGING_CLOCK_MS = 600_000;
export const FRONT_PIN_TITLE = "Kept in front of other windows";

/** What a page may ask of a note it shows. */
export interface NotePaperHandle {
  /** Sends the pending writing now. */
  flush(): Promise<void>;
  /**
   * Puts the caret at the end of the writing, unless the note is folded or
   * being drawn on; `reveal` scrolls the writing to it.
   */
  focusEditor(reveal: boolean): void;
  /** How far the writing is scrolled, in CSS pixels. */
  writingScroll(): number;
  /**
   * Whether the note shows only itself, as it will stay: no effect playing,
   * no drawing, menu, resize or save under way, no wet ink. Only such a
   * note is worth a picture.
   */
  settled(): boolean;
  /** The age level the paper is drawn with. */
  age(): number;
}

export interface NotePaperProps {
  note: Note;
  settings: Settings;
  mode: NoteMode;
  zoom: number;
  outerZoom?: number;
  enter?: string;
  /** How far the writing starts scrolled (a note woken from its picture). */
  scroll?: number;
  lifted?: boolean;
  overBoard?: boolean;
  justPinned?: boolean;
  onUpdate: (note: Note) => void;
  onStripDown?: (event: PointerEvent) => void;
  onScale?: (scale: number) => void;
  ref?: (handle: NotePaperHandle) => void;
}

function report(error: unknown): void {
  console.error("the note could not be changed:", error);
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

const onButton = (event: Event) => event.target instanceof Element && event.target.closest("button") !== null;

export function NotePaper(props: NotePaperProps) {
  const id = () => props.note.id;
  const outerZoom = () => props.outerZoom ?? 1;
  const shape = createMemo(() => shapeOf(props.note.shape));
  const flat = () => props.mode === "desktop" && !props.settings.effects;
  const tilt = () => (props.settings.tilt && !flat() ? tiltOf(props.note.id) : 0);
  const [now, setNow] = createSignal(Date.now());
  const age = () => (props.settings.aging ? ageLevel(props.note.touchedAt, now()) : 0);
  const inFront = () => props.note.layer === "top";
  const full = () => toolbarMode(shape().width * props.zoom * outerZoom()) === "full";

  const [effect, setEffect] = createSignal("");
  const [pinEffect, setPinEffect] = createSignal("");
  const [drawing, setDrawing] = createSignal(false);
  const [eraser, setEraser] = createSignal(false);

  // Strokes just committed stay on screen until the note that holds them
  // comes back, so a new stroke does not blink out while it is saved.
  const [localStrokes, setLocalStrokes] = createSignal<Stroke[] | null>(null);
  let wantedDoodle: string | null = null;
  const strokes = createMemo(() => localStrokes() ?? parseDoodle(props.note.doodle));

  const timers = new Set<ReturnType<typeof setTimeout>>();
  const later = (ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      run();
    }, ms);
    timers.add(timer);
  };
  const showEffect = (name: string, ms: number) => {
    setEffect(name);
    later(ms, () => {
      if (effect() === name) setEffect("");
    });
  };

  const saver = new NoteSaver({
    send: (patch) => api.updateNote(id(), patch),
    onSaved: (note) => props.onUpdate(note),
    onError: report,
    // Purged, or trashed and emptied away: no save can land any more.
    isGone: (error) => error === `note ${id()} not found`,
  });
  const patch = (change: NotePatch) => {
    saver.patch(change).catch(report);
  };

  let body!: HTMLDivElement;
  let editor: NoteEditor | null = null;
  const [editorReady, setEditorReady] = createSignal(false);

  function focusEditor(reveal: boolean): void {
    if (!editor || props.note.collapsed || drawing()) return;
    editor.focusEnd(reveal);
  }

  // A frame laid out while the fonts load may be too short to scroll that
  // far: the writing is scrolled again once they have, unless the user
  // scrolled it meanwhile.
  function restoreScroll(top: number): void {
    if (top <= 0) return;
    body.scrollTop = top;
    const first = body.scrollTop;
    document.fonts?.ready.then(() => {
      if (editor && body.scrollTop === first) body.scrollTop = top;
    });
  }

  // ---- actions ----

  function touch(): void {
    if (age() === 0) return;
    showEffect("press", 320);
    playSound("pat");
    api.touchNote(id()).then(props.onUpdate, report);
  }

  function fold(): void {
    setDrawing(false);
    const collapsed = !props.note.collapsed;
    saver.after(() => api.setNoteCollapsed(id(), collapsed)).then(props.onUpdate, report);
  }

  function enterDraw(): void {
    if (props.note.collapsed) return;
    setEraser(false);
    setDrawing(true);
  }

  function toggleFront(): void {
    const front = inFront();
    setPinEffect(front ? "pin-out" : "pin-in");
    playSound("pin");
    later(450, () => setPinEffect(""));
    patch({ layer: front ? null : "top" });
  }

  function sendAway(effectName: "fly" | "crumple", sound: "swoosh" | "crumple", delayMs: number, act: () => Promise<unknown>) {
    const flushed = saver.flush();
    showEffect(effectName, 2000);
    playSound(sound);
    // Not tied to the component's timers: the command must go out even if
    // the page drops the note meanwhile.
    Promise.all([flushed, wait(delayMs)]).then(act).catch(report);
  }
  const hide = () => sendAway("fly", "swoosh", 380, () => api.hideNote(id()));
  const trash = () => sendAway("crumple", "crumple", 460, () => api.trashNote(id()));

  function commitStrokes(list: Stroke[]): void {
    const text = serializeDoodle(list);
    wantedDoodle = text;
    setLocalStrokes(list);
    saver.patch({ doodle: text }).catch((error) => {
      if (wantedDoodle === text) {
        wantedDoodle = null;
        setLocalStrokes(null);
      }
      report(error);
    });
  }

  function undoStroke(): void {
    const list = strokes();
    if (list.length > 0) commitStrokes(list.slice(0, -1));
  }

  const handlers: NoteMenuHandlers = {
    toggleFront,
    draw: enterDraw,
    fold,
    hide,
    trash,
    run: (act) => {
      saver.after(act).catch(report);
    },
  };
  const openMenu = () => noteMenu(props.note, patch, handlers, props.mode).catch(report);

  // ---- pointer ----

  const presses = new StripPresses();

  function stripDown(event: PointerEvent): void {
    if (event.button !== 0 || onButton(event) || drawing()) return;
    event.preventDefault();
    event.stopPropagation();
    // When the hand pressed, not when a busy page got round to the press.
    if (presses.press(event.timeStamp)) {
      fold();
      return;
    }
    touch();
    props.onStripDown?.(event);
  }

  function sheetDown(event: PointerEvent): void {
    const onStrip = event.target instanceof Element && event.target.closest(".glue") !== null;
    if (props.note.collapsed || onStrip) {
      stripDown(event);
      return;
    }
    if (!onButton(event)) touch();
  }

  let cornerStart: { x: number; y: number; scale: number } | null = null;

  function cornerDown(event: PointerEvent): void {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
    cornerStart = { x: event.screenX, y: event.screenY, scale: shownScale(props.note) };
  }

  function cornerMove(event: PointerEvent): void {
    if (!cornerStart) return;
    const dx = (event.screenX - cornerStart.x) / outerZoom();
    const dy = (event.screenY - cornerStart.y) / outerZoom();
    props.onScale?.(cornerScale(props.note.shape, cornerStart.scale, dx, dy));
  }

  const cornerEnd = () => {
    cornerStart = null;
  };

  function keyDown(event: KeyboardEvent): void {
    if (!drawing()) return;
    if (event.key === "Escape") {
      setDrawing(false);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "z") {
      event.preventDefault();
      undoStroke();
    }
  }

  // ---- life ----

  const subscriptions = new Subscriptions();
  const onBlur = () => void saver.flush();
  let clock: ReturnType<typeof setInterval> | undefined;
  let wasLifted = untrack(() => props.enter === "lift" || props.lifted === true);

  onMount(() => {
    const loaded = loadContent(props.note.content, props.note.plain);
    editor = createNoteEditor(body, loaded.doc, {
      inkSoak: props.settings.inkSoak,
      editable: !props.note.collapsed,
      onChange: (doc, plain) => saver.edited(JSON.stringify(doc), plain),
    });
    // What the editor shows counts as saved: a document that had to be
    // recovered is written back only once the user changes it.
    saver.reset(editor.getJSONText());
    setEditorReady(true);
    restoreScroll(props.scroll ?? 0);

    clock = setInterval(() => setNow(Date.now()), AGING_CLOCK_MS);
    window.addEventListener("blur", onBlur);
    window.addEventListener("keydown", keyDown);

    subscriptions.on(events.noteLeaving, (payload) => {
      if (payload?.noteId !== id() || effect() === "crumple" || effect() === "fly") return;
      showEffect(payload.kind, 2000);
      if (document.hasFocus()) playSound(payload.kind === "fly" ? "swoosh" : "crumple");
    });
    subscriptions.on(events.noteReveal, (payload) => {
      if (payload?.noteId === id()) showEffect("wiggle", 900);
    });
    subscriptions.on(events.flushSaves, () => saver.flush());

    if (props.enter === "slap") {
      showEffect("slap", 650);
      playSound("rip");
      later(260, () => playSound("pat"));
    }
    props.ref?.({
      flush: () => saver.flush(),
      focusEditor,
      writingScroll: () => body.scrollTop,
      settled: () =>
        effect() === "" &&
        pinEffect() === "" &&
        !drawing() &&
        !saver.busy &&
        cornerStart === null &&
        !menuOpen() &&
        body.querySelector(".ink-wet") === null,
      age,
    });
  });

  onCleanup(() => {
    subscriptions.stopAll();
    clearInterval(clock);
    window.removeEventListener("blur", onBlur);
    window.removeEventListener("keydown", keyDown);
    for (const timer of timers) clearTimeout(timer);
    timers.clear();
    void saver.close();
    editor?.destroy();
    editor = null;
  });

  createEffect(() => {
    if (editorReady()) editor?.setEditable(!props.note.collapsed && !drawing());
  });

  // Another window changed the writing: follow it, unless the user is writing here.
  createEffect(
    on(
      () => props.note.content,
      (content) => {
        if (!editor || editor.hasFocus() || saver.busy) return;
        if ((content !== "" || !editor.isEmpty()) && content !== editor.getJSONText()) {
          editor.setContent(content, props.note.plain);
          saver.reset(editor.getJSONText());
        }
      },
      { defer: true },
    ),
  );

  createEffect(
    on(
      () => props.note.doodle,
      (doodle) => {
        if (wantedDoodle !== null && doodle === wantedDoodle) {
          wantedDoodle = null;
          setLocalStrokes(null);
        }
      },
      { defer: true },
    ),
  );

  createEffect(
    on(
      () => props.note.collapsed,
      (collapsed) => {
        if (collapsed) setDrawing(false);
      },
    ),
  );

  createEffect(
    on(
      () => props.lifted === true,
      (lifted) => {
        if (wasLifted && !lifted) {
          showEffect("press", 320);
          playSound("pat");
        }
        wasLifted = lifted;
      },
      { defer: true },
    ),
  );

  createEffect(
    on(
      () => props.justPinned === true,
      (pinned) => {
        if (!pinned) return;
        setPinEffect("pin-drop");
        showEffect("pinned", 500);
        playSound("pin");
        later(600, () => setPinEffect(""));
      },
    ),
  );

  // ---- drawing the note ----

  const sheetClass = () =>
    [
      "sheet",
      `age-${age()}`,
      effect(),
      flat() ? "flat" : "",
      props.lifted ? "lifted" : "",
      props.overBoard ? "over-board" : "",
      props.note.collapsed ? "collapsed" : "",
    ]
      .filter((name) => name !== "")
      .join(" ");

  const paperClass = () => `paper ${entryOf(PAPERS, props.note.paper, "plain").key}`;
  const boardPin = () => props.mode === "board";
  const pinShown = () => boardPin() || inFront() || pinEffect() !== "";
  const pinClass = () => ["pushpin", boardPin() ? "" : "front", pinEffect()].filter((name) => name !== "").join(" ");

  return (
    <div
      class="stage"
      classList={{ drawing: drawing() }}
      style={{
        width: `${shape().width}px`,
        height: `${shape().height}px`,
        transform: `scale(${props.zoom})`,
        "--paper-hex": paperHex(props.note.color),
      }}
    >
      <div
        class={sheetClass()}
        style={{ "--tilt": `${tilt()}deg` }}
        onPointerDown={sheetDown}
        onContextMenu={(event) => {
          event.preventDefault();
          void openMenu();
        }}
      >
        <div class={paperClass()} style={paperStyle(props.note)}>
          <div class="glue" role="toolbar" tabindex="-1" />
          <div class="body" ref={body} />
          <DoodleLayer
            strokes={strokes()}
            width={shape().width}
            height={shape().height}
            drawing={drawing()}
            eraser={eraser()}
            ink={inkHex(props.note.ink)}
            penWidth={penOf(props.note.pen).stroke}
            onCommit={commitStrokes}
          />
          <Show when={!props.note.collapsed && props.onScale}>
            <div
              class="corner"
              title="Drag to resize"
              onPointerDown={cornerDown}
              onPointerMove={cornerMove}
              onPointerUp={cornerEnd}
              onPointerCancel={cornerEnd}
            />
          </Show>
        </div>
        <Show when={pinShown()}>
          <div
            class={pinClass()}
            style={{ "--pin": boardPin() ? pinColorOf(props.note.id) : FRONT_PIN }}
            title={boardPin() ? undefined : FRONT_PIN_TITLE}
          />
        </Show>
        <Show when={props.overBoard}>
          <div class="drop-hint">Let go to pin it</div>
        </Show>
      </div>
      <Show when={!props.note.collapsed}>
        <Toolbar
          mode={props.mode}
          full={full()}
          drawing={drawing()}
          eraser={eraser()}
          hasStrokes={strokes().length > 0}
          inFront={inFront()}
          scale={1 / (props.zoom * outerZoom())}
          belowStrip={!full()}
          onPen={() => setEraser(false)}
          onEraser={() => setEraser(true)}
          onUndo={undoStroke}
          onDone={() => setDrawing(false)}
          onColor={() => void popupMenu(colorItems(props.note, patch)).catch(report)}
          onPenInkSize={() => void popupMenu(penInkSizeMenu(props.note, patch)).catch(report)}
          onChecklist={() => editor?.toggleChecklist()}
          onDraw={enterDraw}
          onToggleFront={toggleFront}
          onHide={hide}
          onMore={() => void openMenu()}
        />
      </Show>
    </div>
  );
}
