// The dashboard's own native menus: pin a note to a board, move a board.
import { desktopCheckItems, SEPARATOR, type MenuEntry } from "../notepaper/menus";
import type { BoardListItem, DesktopKey, Note } from "../records";

/** Boards the note can be pinned to; the note's own board is checked. */
export function pinMenu(note: Note, boards: readonly BoardListItem[], pin: (boardId: string) => void): MenuEntry[] {
  const shown = boards.filter((board) => board.placement !== "hidden");
  if (shown.length === 0) return [{ text: "No boards yet — make one with ＋ New board", enabled: false }];
  return shown.map((board) => ({
    text: `${board.emoji} ${board.name}`,
    checked: note.boardId === board.id,
    action: () => pin(board.id),
  }));
}

export interface BoardMoves {
  toDesktop(key: DesktopKey): void;
  everywhere(): void;
}

/** Every desktop, then "Every Desktop". */
export async function moveMenu(board: BoardListItem, moves: BoardMoves): Promise<MenuEntry[]> {
  const desktops = await desktopCheckItems(board, moves.toDesktop);
  const everywhere = board.placement === "all";
  return [
    ...desktops,
    SEPARATOR,
    { text: "Every Desktop", checked: everywhere, enabled: !everywhere, action: moves.everywhere },
  ];
}

/** Shows a board that was off the desktop: on its own desktop when it has one. */
export function showBoardPlacement(board: BoardListItem): "desktop" | "all" {
  return board.desktop ? "desktop" : "all";
}
