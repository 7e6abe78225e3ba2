// The buttons on note and board cards. Each chip stops its click so the card
// under it does not open.
import { Show, type JSX } from "solid-js";
import { api } from "../api";
import { popupMenu } from "../notepaper/menus";
import type { BoardListItem, Note, NoteListItem } from "../records";
import { moveMenu, pinMenu, showBoardPlacement } from "./boardMenus";
import { useDashboard } from "./controller";

export function Chip(props: { kind?: "primary" | "danger"; title?: string; onClick: () => void; children: JSX.Element }) {
  return (
    <button
      class={`chip ${props.kind ?? ""}`}
      title={props.title}
      onClick={(event) => {
        event.stopPropagation();
        props.onClick();
      }}
    >
      {props.children}
    </button>
  );
}

const report = (error: unknown) => console.error("menu failed:", error);

export function NoteActions(props: { note: NoteListItem }) {
  const dash = useDashboard();
  const id = () => props.note.id;
  const putBack = () => props.note.hidden || props.note.status === "missing";
  const pin = () =>
    void popupMenu(pinMenu(props.note, dash.boards(), (boardId) => void dash.run(api.pinNoteToBoard(id(), boardId)))).catch(
      report,
    );
  return (
    <>
      <Show
        when={putBack()}
        fallback={
          <Chip title="Take it off the desktop; it stays here" onClick={() => dash.hide(id())}>
            Hide
          </Chip>
        }
      >
        <Chip kind="primary" title="Stick it on the desktop you're looking at" onClick={() => void dash.run(api.showNote(id(), true))}>
          Put on desktop
        </Chip>
      </Show>
      <Show when={!props.note.hidden}>
        <Chip title="Show me where it is" onClick={() => void dash.find(id())}>
          Find
        </Chip>
      </Show>
      {/* Held together, so that a card too narrow for every chip never leaves the 🗑 alone on a line. */}
      <span class="chip-pair">
        <Chip title="Pin it to a board" onClick={pin}>
          Pin ▾
        </Chip>
        <Chip kind="danger" title="Move to Trash" onClick={() => void dash.crumple(id(), false)}>
          🗑
        </Chip>
      </span>
    </>
  );
}

export function TrashActions(props: { note: Note }) {
  const dash = useDashboard();
  return (
    <>
      <Chip kind="primary" onClick={() => void dash.run(api.restoreNote(props.note.id))}>
        Put back
      </Chip>
      <Chip kind="danger" onClick={() => void dash.crumple(props.note.id, true)}>
        Delete
      </Chip>
    </>
  );
}

export function BoardActions(props: { board: BoardListItem }) {
  const dash = useDashboard();
  const id = () => props.board.id;
  const status = () => props.board.status;
  const move = () =>
    void popupMenu(
      moveMenu(props.board, {
        toDesktop: (key) => void dash.run(api.moveBoardToDesktop(id(), key)),
        everywhere: () => dash.updateBoard(id(), { placement: "all" }),
      }),
    ).catch(report);
  return (
    <>
      <Show when={status() !== "here" && status() !== "everywhere"}>
        <Chip kind="primary" onClick={() => void dash.run(api.moveBoardHere(id()))}>
          Bring here
        </Chip>
      </Show>
      <Chip title="Move it to another desktop" onClick={move}>
        Move ▾
      </Chip>
      <Show when={status() === "hidden"}>
        <Chip onClick={() => dash.updateBoard(id(), { placement: showBoardPlacement(props.board) })}>Show</Chip>
      </Show>
      <Show when={status() !== "hidden" && status() !== "missing"}>
        <Show
          when={props.board.collapsed}
          fallback={
            <Chip title="Fold the board into a strip with just its name" onClick={() => void dash.run(api.setBoardCollapsed(id(), true))}>
              Collapse
            </Chip>
          }
        >
          <Chip title="Open the board back up on its desktop" onClick={() => void dash.run(api.setBoardCollapsed(id(), false))}>
            Expand
          </Chip>
        </Show>
        <Chip onClick={() => dash.updateBoard(id(), { placement: "hidden" })}>Hide</Chip>
      </Show>
    </>
  );
}
