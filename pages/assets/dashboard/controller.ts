// The dashboard's state and everything it does: the lists it reloads, the
// view, the search, the toast, the confirmations and the cards that are
// crumpling. The page owns no data; every change is a command.
import { batch, createContext, createMemo, createSignal, useContext } from "solid-js";
import { api, events, Subscriptions } from "../api";
import type { BoardListItem, BoardPatch, Note, NoteListItem, Settings } from "../records";
import { playSound, setSoundsOn } from "../sounds";
import { deriveLibrary, keepUnchanged, NO_NOTES, type Library } from "./library";
import { counted, initialView, viewOfPage, type View } from "./logic";

export const TOAST_MS = 3500;
export const CRUMPLE_MS = 480;
export const RELOAD_DELAY_MS = 150;
export const SEARCH_DELAY_MS = 150;
export const BACKUP_SCROLL_DELAY_MS = 200;

/** Awaits a call; a failure shows its text in the toast and yields undefined. */
export type Run = <T>(call: Promise<T>) => Promise<T | undefined>;

export function createDashboard(hash: string) {
  const [view, setView] = createSignal<View>(initialView(hash));
  // The lists are plain frozen-in-use arrays of plain records, not deep
  // reactive stores: a library of ten thousand notes would otherwise cost a
  // proxy per record and per nested value. A reload keeps every record that
  // did not change, so its card keeps its element (its hover, its focus)
  // across the many reloads of a session.
  const [notes, setNotes] = createSignal<readonly NoteListItem[]>(NO_NOTES);
  const [boards, setBoards] = createSignal<readonly BoardListItem[]>([]);
  const [trash, setTrash] = createSignal<readonly Note[]>([]);
  const [results, setResultList] = createSignal<readonly Note[]>([]);
  const setResults = (list: readonly Note[]) => setResultList((held) => keepUnchanged(held, list));
  const [settings, setSettings] = createSignal<Settings | null>(null);
  const [query, setQuery] = createSignal("");
  const [openNote, setOpenNote] = createSignal<NoteListItem | null>(null);
  const [toast, setToast] = createSignal("");
  const [confirming, setConfirming] = createSignal<string | null>(null);
  const [leaving, setLeaving] = createSignal<string[]>([]);
  let holdUntil = 0;
  let reloadTimer: ReturnType<typeof setTimeout> | undefined;
  let searchTimer: ReturnType<typeof setTimeout> | undefined;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const subscriptions = new Subscriptions();

  const later = (ms: number, act: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      act();
    }, ms);
    timers.add(timer);
  };

  const boardById = createMemo(() => new Map(boards().map((board) => [board.id, board])));
  // Everything derived from the notes, worked out once per answer in one walk.
  const library = createMemo<Library>((before) => deriveLibrary(notes(), before));
  const noteById = () => library().byId;
  const hiddenNotes = () => library().hidden;
  const offDesktopBoards = createMemo(() => boards().filter((b) => b.status === "hidden" || b.status === "missing"));
  const viewedBoard = createMemo(() => {
    const current = view();
    return current.kind === "board" && current.id ? boardById().get(current.id) ?? null : null;
  });
  const groups = () => library().groups;
  const boardNotes = createMemo(() => {
    const board = viewedBoard();
    return (board && library().byBoard.get(board.id)) || NO_NOTES;
  });

  function say(text: string): void {
    setToast(text);
    later(TOAST_MS, () => {
      if (toast() === text) setToast("");
    });
  }

  const run: Run = async (call) => {
    try {
      return await call;
    } catch (error) {
      say(String(error));
      return undefined;
    }
  };

  async function reload(): Promise<void> {
    try {
      const [n, b, t] = await Promise.all([api.listNotes(), api.listBoards(), api.listTrash()]);
      batch(() => {
        setNotes((held) => keepUnchanged(held, n));
        setBoards((held) => keepUnchanged(held, b));
        setTrash((held) => keepUnchanged(held, t));
      });
    } catch {
      return; // a failed reload shows nothing; the next one tries again
    }
    const current = view();
    if (current.kind === "board" && !boardById().has(current.id ?? "")) setView({ kind: "all" });
    if (view().kind === "search") void runSearch();
  }

  function scheduleReload(): void {
    clearTimeout(reloadTimer);
    reloadTimer = setTimeout(() => void reload(), Math.max(RELOAD_DELAY_MS, holdUntil - Date.now()));
  }

  function startLeaving(ids: string[]): void {
    setLeaving((list) => [...list, ...ids.filter((id) => !list.includes(id))]);
    holdUntil = Date.now() + CRUMPLE_MS;
  }
  const stopLeaving = (ids: string[]) => setLeaving((list) => list.filter((id) => !ids.includes(id)));
  const isLeaving = (id: string) => leaving().includes(id);

  function navigate(next: View): void {
    clearTimeout(searchTimer);
    setView(next);
    setQuery("");
    setConfirming(null);
  }

  async function runSearch(): Promise<void> {
    const text = query().trim();
    if (text === "") {
      setResults([]);
      return;
    }
    setResults((await run(api.searchNotes(text))) ?? []);
  }

  function search(text: string): void {
    setQuery(text);
    clearTimeout(searchTimer);
    if (text.trim() === "") {
      if (view().kind === "search") setView({ kind: "all" });
      return;
    }
    setView({ kind: "search" });
    searchTimer = setTimeout(() => void runSearch(), SEARCH_DELAY_MS);
  }

  // ---- note actions ----

  async function crumple(id: string, purge: boolean): Promise<void> {
    startLeaving([id]);
    playSound("crumple");
    await run(purge ? api.purgeNote(id) : api.trashNote(id));
    later(CRUMPLE_MS, () => {
      void reload().then(() => stopLeaving([id]));
    });
  }

  async function emptyTrash(): Promise<void> {
    const ids = trash().map((note) => note.id);
    startLeaving(ids);
    playSound("crumple");
    setConfirming(null);
    await new Promise<void>((resolve) => later(CRUMPLE_MS, resolve));
    const count = await run(api.emptyTrash());
    await reload();
    stopLeaving(ids);
    if (count !== undefined) say(`Deleted ${counted(count, "note")} for good.`);
  }

  function hide(id: string): void {
    playSound("swoosh");
    void run(api.hideNote(id));
  }

  async function find(id: string): Promise<void> {
    const result = await run(api.revealNote(id));
    if (result && !result.shown) say(`It's on ${result.location}. Switch to that desktop to see it.`);
  }

  async function newNote(): Promise<void> {
    if ((await run(api.newNote(null, null, true))) !== undefined) {
      say("New note — it stays in front until you click somewhere else.");
    }
  }

  async function newBoard(): Promise<void> {
    const board = await run(api.newBoard(""));
    if (board === undefined) return;
    await reload();
    navigate({ kind: "board", id: board.id });
    say("New board on this desktop. Drag notes onto it to pin them.");
  }

  const updateBoard = (id: string, patch: BoardPatch) => void run(api.updateBoard(id, patch));

  // ---- events ----

  function noteLeaving(noteId: string): void {
    if (isLeaving(noteId)) return;
    startLeaving([noteId]);
    later(CRUMPLE_MS, () => {
      void reload();
      stopLeaving([noteId]);
    });
  }

  function showPage(page: string): void {
    const view = viewOfPage(page);
    if (!view) return;
    navigate(view);
    if (page === "backup") {
      later(BACKUP_SCROLL_DELAY_MS, () => document.getElementById("backup")?.scrollIntoView({ behavior: "smooth" }));
    }
  }

  const onFocus = () => void reload();

  function useSettings(loaded: Settings): void {
    setSettings(loaded);
    setSoundsOn(loaded.sounds);
  }

  /** Starts the page; resolves once the first lists are in (or failed to come). */
  function start(): Promise<void> {
    api.getSettings().then(useSettings, () => {});
    const first = reload();
    subscriptions.on(events.dataChanged, scheduleReload);
    subscriptions.on(events.noteChanged, scheduleReload);
    subscriptions.on(events.noteLeaving, (payload) => {
      if (payload?.noteId) noteLeaving(payload.noteId);
    });
    subscriptions.on(events.settingsChanged, (changed) => useSettings(changed));
    subscriptions.on(events.dashboardPage, (page) => showPage(String(page)));
    window.addEventListener("focus", onFocus);
    return first;
  }

  function stop(): void {
    subscriptions.stopAll();
    window.removeEventListener("focus", onFocus);
    clearTimeout(reloadTimer);
    clearTimeout(searchTimer);
    for (const timer of timers) clearTimeout(timer);
    timers.clear();
  }

  return {
    view,
    notes,
    boards,
    trash,
    settings,
    setSettings,
    query,
    results,
    openNote,
    setOpenNote,
    toast,
    confirming,
    setConfirming,
    isLeaving,
    boardById,
    noteById,
    hiddenNotes,
    offDesktopBoards,
    viewedBoard,
    groups,
    boardNotes,
    say,
    run,
    reload,
    scheduleReload,
    navigate,
    search,
    crumple,
    emptyTrash,
    hide,
    find,
    newNote,
    newBoard,
    updateBoard,
    start,
    stop,
  };
}

export type Dashboard = ReturnType<typeof createDashboard>;

export const DashboardContext = createContext<Dashboard>();

export function useDashboard(): Dashboard {
  const dashboard = useContext(DashboardContext);
  if (!dashboard) throw new Error("no dashboard around this component");
  return dashboard;
}
