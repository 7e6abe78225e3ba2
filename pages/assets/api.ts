// Every command and event of the program in one place: pages call `api` and
// subscribe through `events`, never by name.
import { bridge, type Stop } from "./bridge";
import type {
  AutoBackupStatus,
  BackupSummary,
  Board,
  BoardHover,
  BoardListItem,
  BoardPatch,
  CloudFolder,
  DesktopItem,
  DesktopKey,
  DragEnd,
  Link,
  Note,
  NoteLeaving,
  NoteListItem,
  NotePatch,
  NotePinned,
  NoteReveal,
  RestoreResult,
  RevealResult,
  Settings,
} from "./records";

function call<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return bridge().invoke(cmd, args) as Promise<T>;
}

export const api = {
  getNote: (id: string) => call<Note>("get_note", { id }),
  listNotes: () => call<NoteListItem[]>("list_notes"),
  searchNotes: (query: string) => call<Note[]>("search_notes", { query }),
  listTrash: () => call<Note[]>("list_trash"),
  newNote: (boardId?: string | null, at?: [number, number] | null, loose = false) =>
    call<Note>("new_note", {
      boardId: boardId === undefined ? null : boardId,
      at: at === undefined ? null : at,
      loose,
    }),
  updateNote: (id: string, patch: NotePatch) => call<Note>("update_note", { id, patch }),
  setNoteScale: (id: string, scale: number) => call<Note>("set_note_scale", { id, scale }),
  setNoteCollapsed: (id: string, collapsed: boolean) => call<Note>("set_note_collapsed", { id, collapsed }),
  touchNote: (id: string) => call<Note>("touch_note", { id }),
  moveNoteOnBoard: (id: string, x: number, y: number) => call<null>("move_note_on_board", { id, x, y }),
  revealNote: (id: string) => call<RevealResult>("reveal_note", { id }),
  trashNote: (id: string) => call<null>("trash_note", { id }),
  restoreNote: (id: string) => call<null>("restore_note", { id }),
  purgeNote: (id: string) => call<null>("purge_note", { id }),
  emptyTrash: () => call<number>("empty_trash"),
  duplicateNote: (id: string) => call<Note>("duplicate_note", { id }),
  hideNote: (id: string) => call<null>("hide_note", { id }),
  showNote: (id: string, here: boolean) => call<Note>("show_note", { id, here }),
  setNoteEverywhere: (id: string, everywhere: boolean) => call<Note>("set_note_everywhere", { id, everywhere }),
  moveNoteToDesktop: (id: string, desktop: DesktopKey) => call<Note>("move_note_to_desktop", { id, desktop }),
  pinNoteToBoard: (id: string, boardId: string) => call<Note>("pin_note_to_board", { id, boardId }),
  takeNoteOffBoard: (id: string) => call<Note>("take_note_off_board", { id }),
  tearOffNote: (id: string, sx: number, sy: number, dx: number, dy: number) =>
    call<Note>("tear_off_note", { id, sx, sy, dx, dy }),
  beginDrag: () => call<null>("begin_drag"),
  getBoard: (id: string) => call<Board>("get_board", { id }),
  listBoards: () => call<BoardListItem[]>("list_boards"),
  boardNotes: (id: string) => call<Note[]>("board_notes", { id }),
  newBoard: (name = "") => call<Board>("new_board", { name }),
  updateBoard: (id: string, patch: BoardPatch) => call<Board>("update_board", { id, patch }),
  resizeBoard: (id: string, w: number, h: number, proportional: boolean) =>
    call<Board>("resize_board", { id, w, h, proportional }),
  moveBoardHere: (id: string) => call<Board>("move_board_here", { id }),
  moveBoardToDesktop: (id: string, desktop: DesktopKey) => call<Board>("move_board_to_desktop", { id, desktop }),
  setBoardCollapsed: (id: string, collapsed: boolean) => call<Board>("set_board_collapsed", { id, collapsed }),
  fitBoardStrip: (id: string, width: number) => call<null>("fit_board_strip", { id, width }),
  tidyBoard: (id: string) => call<null>("tidy_board", { id }),
  deleteBoard: (id: string, keepNotes: boolean) => call<null>("delete_board", { id, keepNotes }),
  boardLinks: (id: string) => call<Link[]>("board_links", { id }),
  addLink: (boardId: string, a: string, b: string) => call<Link>("add_link", { boardId, a, b }),
  setLinkColor: (id: string, color: string) => call<null>("set_link_color", { id, color }),
  deleteLink: (id: string) => call<null>("delete_link", { id }),
  listDesktops: () => call<DesktopItem[]>("list_desktops"),
  peek: () => call<null>("peek"),
  haptic: () => call<null>("haptic"),
  getSettings: () => call<Settings>("get_settings"),
  saveSettings: (settings: Settings) => call<Settings>("save_settings", { settings }),
  cloudFolders: () => call<CloudFolder[]>("cloud_folders"),
  backupToFolder: (folder: string) => call<BackupSummary>("backup_to_folder", { folder }),
  backupToFile: (path: string) => call<BackupSummary>("backup_to_file", { path }),
  readBackup: (path: string) => call<BackupSummary>("read_backup", { path }),
  restoreBackup: (path: string, replace: boolean) => call<RestoreResult>("restore_backup", { path, replace }),
  autoBackupStatus: () => call<AutoBackupStatus>("auto_backup_status"),
  openDashboard: (page?: string | null) => call<null>("open_dashboard", { page: page === undefined ? null : page }),
};

export type Subscription = Promise<Stop>;

function on<T>(event: string) {
  return (handler: (payload: T) => unknown): Subscription => bridge().listen(event, handler as (p: unknown) => unknown);
}

export const events = {
  noteChanged: on<Note>("note-changed"),
  dataChanged: on<null>("data-changed"),
  boardChanged: on<Board>("board-changed"),
  boardHover: on<BoardHover>("board-hover"),
  dragEnd: on<DragEnd>("drag-end"),
  notePinned: on<NotePinned>("note-pinned"),
  noteLeaving: on<NoteLeaving>("note-leaving"),
  noteReveal: on<NoteReveal>("note-reveal"),
  settingsChanged: on<Settings>("settings-changed"),
  dashboardPage: on<string>("dashboard-page"),
  /**
   * The program is about to end: send every pending save now. The program
   * waits (a little while) until what the handler returns has settled.
   */
  flushSaves: on<null>("flush-saves"),
};

/**
 * The subscriptions of one page or component. Stopping them all also stops
 * the ones still resolving: each stops the moment it resolves.
 */
export class Subscriptions {
  private stops: Stop[] = [];
  private closed = false;

  add(subscription: Subscription): void {
    subscription.then(
      (stop) => (this.closed ? stop() : this.stops.push(stop)),
      (error) => console.error("subscription failed", error),
    );
  }

  /** Subscribes a handler that falls silent as soon as the list is stopped. */
  on<T>(subscribe: (handler: (payload: T) => unknown) => Subscription, handler: (payload: T) => unknown): void {
    this.add(subscribe((payload) => (this.closed ? undefined : handler(payload))));
  }

  stopAll(): void {
    this.closed = true;
    for (const stop of this.stops.splice(0)) stop();
  }
}
