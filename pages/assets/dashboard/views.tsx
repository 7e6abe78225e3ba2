// The library's views: every note by where it shows, the notes off the
// desktop, one board, the search results and the trash.
import { createEffect, createMemo, For, on, Show, type JSX } from "solid-js";
import { api } from "../api";
import { SURFACES } from "../catalog";
import { shortcutLabel } from "../notepaper/keys";
import { popupMenu } from "../notepaper/menus";
import type { BoardListItem, Note, Settings } from "../records";
import { BoardActions, NoteActions, TrashActions } from "./actions";
import { BoardCard } from "./BoardCard";
import { emojiEntries } from "../board/menus";
import { useDashboard } from "./controller";
import { sameItems } from "./library";
import { counted } from "./logic";
import { CARD_WIDTH, NoteCard, noteCardHeight } from "./NoteCard";
import { WindowedGrid } from "./WindowedGrid";

export function Key(props: { shortcut: string }) {
  return <kbd>{shortcutLabel(props.shortcut)}</kbd>;
}

export function TopBar(props: { settings: Settings }) {
  const dash = useDashboard();
  return (
    <div class="top-bar">
      <button class="btn primary" onClick={() => void dash.newNote()}>
        ＋ New note
      </button>
      <button class="btn" onClick={() => void dash.newBoard()}>
        ＋ New board
      </button>
      <span class="tip">
        Tip: <Key shortcut={props.settings.shortcutNew} /> makes a note anywhere · <Key shortcut={props.settings.shortcutDashboard} />{" "}
        opens this window
      </span>
    </div>
  );
}

function Title(props: { title: string; subtitle?: string; children?: JSX.Element }) {
  return (
    <header class="view-head">
      <div>
        <h1>{props.title}</h1>
        <Show when={props.subtitle}>
          <p class="subtitle">{props.subtitle}</p>
        </Show>
      </div>
      {props.children}
    </header>
  );
}

// Only the cards on screen or near it are drawn; the grid keeps every card's place.
function NoteGrid(props: { notes: readonly Note[]; caption?: (note: Note) => string | undefined; trash?: boolean; highlight?: string }) {
  const dash = useDashboard();
  const listed = (note: Note) => dash.noteById().get(note.id);
  // Looked up when it opens: a press may open a card whose note left the list meanwhile.
  const openListed = (note: Note) => {
    const item = listed(note);
    if (item) dash.setOpenNote(item);
  };
  return (
    <WindowedGrid
      class="note-grid"
      items={props.notes}
      minColumn={CARD_WIDTH}
      height={(note) => noteCardHeight(note.shape, !!props.caption?.(note))}
      key={(note) => note.id}
    >
      {(note) => (
        <NoteCard
          note={note()}
          settings={dash.settings()!}
          caption={props.caption?.(note())}
          leaving={dash.isLeaving(note().id) ? "crumple" : ""}
          highlight={props.highlight}
          onOpen={props.trash || !listed(note()) ? undefined : () => openListed(note())}
          actions={props.trash ? <TrashActions note={note()} /> : listed(note()) ? <NoteActions note={listed(note())!} /> : undefined}
        />
      )}
    </WindowedGrid>
  );
}

function BoardGrid(props: { boards: readonly BoardListItem[] }) {
  const dash = useDashboard();
  return (
    <div class="board-grid">
      <For each={props.boards}>
        {(board) => (
          <BoardCard
            board={board}
            onOpen={() => dash.navigate({ kind: "board", id: board.id })}
            actions={<BoardActions board={board} />}
          />
        )}
      </For>
    </div>
  );
}

export function AllView() {
  const dash = useDashboard();
  const groupByKey = createMemo(() => new Map(dash.groups().map((group) => [group.key, group])));
  const groupKeys = createMemo(() => dash.groups().map((group) => group.key), undefined, { equals: sameItems });
  return (
    <section class="view view-all">
      <Title title="All notes" subtitle={`${counted(dash.notes().length, "note")}, wherever they are.`} />
      <Show when={dash.notes().length === 0 && dash.boards().length === 0}>
        <div class="empty">
          <p class="empty-title">No notes yet.</p>
          <p>
            Press <Key shortcut={dash.settings()!.shortcutNew} /> anywhere to stick one on the desktop you're looking at.
          </p>
        </div>
      </Show>
      <Show when={dash.boards().length > 0}>
        <h2 class="group">Boards</h2>
        <BoardGrid boards={dash.boards()} />
      </Show>
      {/* Keyed by the group's key, so a reload keeps each group and the cards in it. */}
      <For each={groupKeys()}>
        {(key) => (
          <Show when={groupByKey().get(key)}>
            {(group) => (
              <>
                <h2 class="group">{group().title}</h2>
                <NoteGrid notes={group().notes} />
              </>
            )}
          </Show>
        )}
      </For>
    </section>
  );
}

export function HiddenView() {
  const dash = useDashboard();
  return (
    <section class="view view-hidden">
      <Title
        title="Off the desktop"
        subtitle="Notes you hid stay here. Click one to read or edit it, or put it back on a desktop."
      />
      <Show when={dash.hiddenNotes().length === 0 && dash.offDesktopBoards().length === 0}>
        <div class="empty">
          <p>Nothing here. Use the ⤓ button on a note to take it off the desktop.</p>
        </div>
      </Show>
      <Show when={dash.offDesktopBoards().length > 0}>
        <h2 class="group">Boards</h2>
        <BoardGrid boards={dash.offDesktopBoards()} />
      </Show>
      <Show when={dash.hiddenNotes().length > 0}>
        <h2 class="group">Notes</h2>
        <NoteGrid notes={dash.hiddenNotes()} caption={(note) => dash.noteById().get(note.id)?.location} />
      </Show>
    </section>
  );
}

export function BoardView(props: { board: BoardListItem }) {
  const dash = useDashboard();
  const board = () => props.board;
  let nameField!: HTMLInputElement;
  const rename = () => {
    const text = nameField.value.trim();
    if (text !== "" && text !== board().name) dash.updateBoard(board().id, { name: text });
  };
  // A changed record of the board shows its name again.
  createEffect(on([() => board().id, () => board().name, () => board().updatedAt], ([, name]) => (nameField.value = name)));
  const confirming = () => dash.confirming() === board().id;
  const chip = () => (board().status === "here" ? "On this desktop" : board().location);
  const pickEmoji = () =>
    void popupMenu(emojiEntries((patch) => dash.updateBoard(board().id, patch))).catch((error) =>
      console.error("menu failed:", error),
    );
  const remove = (keepNotes: boolean) => void dash.run(api.deleteBoard(board().id, keepNotes));
  return (
    <section class="view view-board">
      <header class="board-head">
        <button class="emoji-button" title="Change emoji" onClick={pickEmoji}>
          {board().emoji}
        </button>
        <input
          ref={nameField}
          class="board-name"
          aria-label="Board name"
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
          }}
          onBlur={rename}
        />
        <span class="status-chip" classList={{ here: board().status === "here", missing: board().status === "missing" }}>
          {chip()}
        </span>
      </header>
      <div class="tool-row">
        <button class="btn primary" onClick={() => void dash.run(api.newNote(board().id, null, false))}>
          ＋ Note on this board
        </button>
        <div class="inline-actions">
          <BoardActions board={board()} />
        </div>
        <button class="btn" disabled={dash.boardNotes().length === 0} onClick={() => void dash.run(api.tidyBoard(board().id))}>
          Tidy up
        </button>
        <label class="field-inline">
          Surface
          <select value={board().surface} onChange={(event) => dash.updateBoard(board().id, { surface: event.currentTarget.value })}>
            <For each={SURFACES}>{(surface) => <option value={surface.key}>{surface.label}</option>}</For>
          </select>
        </label>
        <label class="check-inline">
          <input
            type="checkbox"
            checked={board().layer === "top"}
            onChange={(event) => dash.updateBoard(board().id, { layer: event.currentTarget.checked ? "top" : "wallpaper" })}
          />
          Keep in front of other windows
        </label>
        <div class="push-right">
          <Show
            when={confirming()}
            fallback={
              <button class="btn danger" onClick={() => dash.setConfirming(board().id)}>
                Delete board…
              </button>
            }
          >
            <span class="confirm-text">Delete “{board().name}”?</span>
            <button class="btn" onClick={() => remove(true)}>
              Keep notes on desktop
            </button>
            <button class="btn danger solid" onClick={() => remove(false)}>
              Trash notes too
            </button>
            <button class="btn" onClick={() => dash.setConfirming(null)}>
              Cancel
            </button>
          </Show>
        </div>
      </div>
      <Show when={board().status === "missing"}>
        <p class="notice">
          This board's desktop doesn't exist here (it may have been deleted, or the board came from another computer). Click{" "}
          <b>Bring here</b> to put it on this desktop.
        </p>
      </Show>
      <Show when={dash.boardNotes().length === 0}>
        <p class="empty">
          No notes on this board yet. Drag a note onto the board on your desktop, or click <b>＋ Note on this board</b>.
        </p>
      </Show>
      <NoteGrid notes={dash.boardNotes()} />
    </section>
  );
}

export function SearchView() {
  const dash = useDashboard();
  return (
    <section class="view view-search">
      <Title title="Search" subtitle={`${counted(dash.results().length, "note")} matching “${dash.query()}”`} />
      <NoteGrid notes={dash.results()} caption={(note) => dash.noteById().get(note.id)?.location} highlight={dash.query()} />
    </section>
  );
}

export function TrashView() {
  const dash = useDashboard();
  const count = () => dash.trash().length;
  return (
    <section class="view view-trash">
      <Title title="Trash">
        <div class="head-actions">
          <Show
            when={dash.confirming() === "trash"}
            fallback={
              <button class="btn danger" disabled={count() === 0} onClick={() => dash.setConfirming("trash")}>
                Empty Trash
              </button>
            }
          >
            <span class="confirm-text">Delete {counted(count(), "note")} for good?</span>
            <button class="btn" onClick={() => dash.setConfirming(null)}>
              Cancel
            </button>
            <button class="btn danger solid" onClick={() => void dash.emptyTrash()}>
              Delete for good
            </button>
          </Show>
        </div>
      </Title>
      <Show when={count() === 0}>
        <p class="empty">Nothing in the trash.</p>
      </Show>
      <NoteGrid notes={dash.trash()} trash />
    </section>
  );
}
