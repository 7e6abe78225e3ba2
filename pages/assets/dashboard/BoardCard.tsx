// A board drawn as a small picture of its surface with its name tag.
import type { JSX } from "solid-js";
import { SURFACES, entryOf } from "../catalog";
import type { BoardListItem } from "../records";
import { counted } from "./logic";

/** The surface's label, "Board" for one the catalogue does not know. */
export function surfaceLabel(surface: string): string {
  return SURFACES.find((entry) => entry.key === surface)?.label ?? "Board";
}

export function boardCaption(board: BoardListItem): string {
  return `${surfaceLabel(board.surface)} · ${board.location}${board.collapsed ? " · Collapsed" : ""}`;
}

export function BoardCard(props: { board: BoardListItem; onOpen: () => void; actions?: JSX.Element }) {
  // Only a surface of the catalogue reaches the class list.
  const surface = () => entryOf(SURFACES, props.board.surface, "cork").key;
  return (
    <div class="board-card">
      <div class="board-picture-holder">
        {/* Described, not titled: a tooltip opens under the pointer, right over the actions floating on the picture. */}
        <button class={`board-picture surface-${surface()}`} aria-description="Open this board" onClick={() => props.onOpen()}>
          <span class="board-tag">
            {props.board.emoji} {props.board.name}
          </span>
          <span class="board-count">{counted(props.board.noteCount, "note")}</span>
        </button>
        <div class="card-actions board-actions">{props.actions}</div>
      </div>
      <div class="card-caption">{boardCaption(props.board)}</div>
    </div>
  );
}
