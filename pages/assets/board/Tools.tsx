// The board's tools at its top right, and the two buttons of a folded strip.
import type { JSX } from "solid-js";
import { HideIcon, MoreIcon, PinIcon } from "../notepaper/icons";
import { FoldIcon, PictureIcon, PlusIcon, StringIcon, UnfoldIcon } from "./icons";

function ToolButton(props: { title: string; on?: boolean; onPress: () => void; children: JSX.Element }) {
  return (
    <button
      type="button"
      class="board-tool"
      classList={{ on: props.on === true }}
      title={props.title}
      aria-label={props.title}
      aria-pressed={props.on === undefined ? undefined : props.on}
      onClick={() => props.onPress()}
    >
      {props.children}
    </button>
  );
}

export interface ToolsProps {
  stringMode: boolean;
  inFront: boolean;
  onNewNote(): void;
  onStringMode(): void;
  onSurface(): void;
  onFront(): void;
  onFold(): void;
  onHide(): void;
  onMore(): void;
}

export function Tools(props: ToolsProps) {
  return (
    <div class="tools">
      <ToolButton title="New note on this board" onPress={props.onNewNote}>
        <PlusIcon />
      </ToolButton>
      <ToolButton title="Tie notes together with string" on={props.stringMode} onPress={props.onStringMode}>
        <StringIcon />
      </ToolButton>
      <ToolButton title="Cork, whiteboard or chalkboard" onPress={props.onSurface}>
        <PictureIcon />
      </ToolButton>
      <ToolButton
        title={props.inFront ? "In front of all windows — click to put it back on the desktop" : "Keep in front of other windows"}
        on={props.inFront}
        onPress={props.onFront}
      >
        <PinIcon on={props.inFront} />
      </ToolButton>
      <ToolButton title="Collapse into a strip with just the name" onPress={props.onFold}>
        <FoldIcon />
      </ToolButton>
      <ToolButton title="Hide board — it stays in the Dashboard" onPress={props.onHide}>
        <HideIcon />
      </ToolButton>
      <ToolButton title="More" onPress={props.onMore}>
        <MoreIcon />
      </ToolButton>
    </div>
  );
}

export function StripTools(props: { onOpen(): void; onMore(): void }) {
  return (
    <div class="tools strip-tools">
      <ToolButton title="Open the board" onPress={props.onOpen}>
        <UnfoldIcon />
      </ToolButton>
      <ToolButton title="More" onPress={props.onMore}>
        <MoreIcon />
      </ToolButton>
    </div>
  );
}
