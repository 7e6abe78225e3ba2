// The note's toolbar: drawing tools while drawing, otherwise the look, the
// checklist, drawing, keeping in front, hiding and the menu.
import { Show, type JSX } from "solid-js";
import type { NoteMode } from "./menus";
import { shortcutLabel } from "./keys";
import { ChecklistIcon, EraserIcon, HideIcon, MoreIcon, PenIcon, PenInkIcon, PinIcon, SquiggleIcon, SwatchIcon, UndoIcon } from "./icons";

export interface ToolbarProps {
  mode: NoteMode;
  full: boolean;
  drawing: boolean;
  eraser: boolean;
  hasStrokes: boolean;
  inFront: boolean;
  /** The scale that keeps the toolbar its own size on the screen. */
  scale: number;
  /** The strip is too small to share with the toolbar: the toolbar hangs below it. */
  belowStrip: boolean;
  onPen(): void;
  onEraser(): void;
  onUndo(): void;
  onDone(): void;
  onColor(): void;
  onPenInkSize(): void;
  onChecklist(): void;
  onDraw(): void;
  onToggleFront(): void;
  onHide(): void;
  onMore(): void;
}

function Button(props: {
  label: string;
  title?: string;
  on?: boolean;
  disabled?: boolean;
  class?: string;
  onPress: () => void;
  children: JSX.Element;
}) {
  return (
    <button
      type="button"
      class={`tool ${props.class ?? ""}`}
      classList={{ on: props.on === true }}
      aria-label={props.label}
      aria-pressed={props.on === undefined ? undefined : props.on}
      title={props.title ?? props.label}
      disabled={props.disabled === true}
      // Keeps the focus (and the selection) in the writing.
      onPointerDown={(event) => event.preventDefault()}
      onClick={() => props.onPress()}
    >
      {props.children}
    </button>
  );
}

export function Toolbar(props: ToolbarProps) {
  return (
    <div
      class="toolbar"
      classList={{ drawing: props.drawing, "below-strip": props.belowStrip }}
      style={{ transform: `scale(${props.scale})` }}
      onContextMenu={(event) => event.preventDefault()}
    >
      <Show
        when={props.drawing}
        fallback={
          <>
            <Button label="Paper colour" class="swatch" onPress={props.onColor}>
              <SwatchIcon />
            </Button>
            <Show when={props.full}>
              <Button label="Pen, ink and text size" onPress={props.onPenInkSize}>
                <PenInkIcon />
              </Button>
            </Show>
            <Button
              label="Checklist"
              title={`Checklist — or type [] at the start of a line (${shortcutLabel("CommandOrControl+Shift+L")})`}
              onPress={props.onChecklist}
            >
              <ChecklistIcon />
            </Button>
            <Button label="Draw" title="Draw on this note" onPress={props.onDraw}>
              <SquiggleIcon />
            </Button>
            <Show when={props.mode === "desktop" && props.full}>
              <Button
                label="Keep in front"
                title={
                  props.inFront
                    ? "In front of all windows — click to put it back on the desktop"
                    : "Keep in front of other windows"
                }
                on={props.inFront}
                onPress={props.onToggleFront}
              >
                <PinIcon on={props.inFront} />
              </Button>
            </Show>
            <Show when={props.mode !== "dashboard" && props.full}>
              <Button label="Hide from desktop" title="Hide from desktop — it stays in the Dashboard" onPress={props.onHide}>
                <HideIcon />
              </Button>
            </Show>
            <Button label="More" onPress={props.onMore}>
              <MoreIcon />
            </Button>
          </>
        }
      >
        <Button label="Pen" on={!props.eraser} onPress={props.onPen}>
          <PenIcon />
        </Button>
        <Button label="Eraser" on={props.eraser} onPress={props.onEraser}>
          <EraserIcon />
        </Button>
        <Button label="Undo" title={`Undo (${shortcutLabel("CommandOrControl+Z")})`} disabled={!props.hasStrokes} onPress={props.onUndo}>
          <UndoIcon />
        </Button>
        <Button label="Done" class="done" onPress={props.onDone}>
          <span class="done-text">Done</span>
        </Button>
      </Show>
    </div>
  );
}
