import { afterEach, describe, expect, it, vi } from "vitest";
import { api, events, Subscriptions } from "../assets/api";
import { setBridge, type Bridge, type Handler } from "../assets/bridge";

interface Sent {
  cmd: string;
  args: Record<string, unknown> | undefined;
  hasArgs: boolean;
}

/** Records what each call sends and answers from a table. */
function fakeBridge(answer: (cmd: string) => unknown = () => null) {
  const sent: Sent[] = [];
  const listeners = new Map<string, Set<Handler>>();
  const stopped: string[] = [];
  const fake: Bridge = {
    invoke(cmd, ...rest) {
      sent.push({ cmd, args: rest[0], hasArgs: rest.length > 0 && rest[0] !== undefined });
      try {
        return Promise.resolve(answer(cmd));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return Promise.resolve(() => {
        listeners.get(event)!.delete(handler);
        stopped.push(event);
      });
    },
  };
  const emit = (event: string, payload: unknown) => listeners.get(event)?.forEach((h) => h(payload));
  setBridge(fake);
  return { sent, emit, stopped, listeners };
}

afterEach(() => setBridge(null));

const key = { display: "x11", uuid: "u-1", index: 2, kind: "desktop", label: "Desktop 2" };
const patch = { content: "{}", plain: "", layer: null };
const settings = { sounds: false } as never;

// [call, command, argument object or undefined for "no argument object"]
const cases: [string, () => Promise<unknown>, string, Record<string, unknown> | undefined][] = [
  ["getNote", () => api.getNote("n1"), "get_note", { id: "n1" }],
  ["listNotes", () => api.listNotes(), "list_notes", undefined],
  ["searchNotes", () => api.searchNotes("50%_\\"), "search_notes", { query: "50%_\\" }],
  ["listTrash", () => api.listTrash(), "list_trash", undefined],
  ["newNote()", () => api.newNote(), "new_note", { boardId: null, at: null, loose: false }],
  ["newNote(board, at)", () => api.newNote("b1", [10, 20]), "new_note", { boardId: "b1", at: [10, 20], loose: false }],
  ["newNote loose", () => api.newNote(undefined, undefined, true), "new_note", { boardId: null, at: null, loose: true }],
  ["newNote nulls", () => api.newNote(null, null), "new_note", { boardId: null, at: null, loose: false }],
  ["updateNote", () => api.updateNote("n1", patch), "update_note", { id: "n1", patch }],
  ["setNoteScale", () => api.setNoteScale("n1", 1.5), "set_note_scale", { id: "n1", scale: 1.5 }],
  ["setNoteCollapsed", () => api.setNoteCollapsed("n1", true), "set_note_collapsed", { id: "n1", collapsed: true }],
  ["touchNote", () => api.touchNote("n1"), "touch_note", { id: "n1" }],
  ["moveNoteOnBoard", () => api.moveNoteOnBoard("n1", 3.5, -4), "move_note_on_board", { id: "n1", x: 3.5, y: -4 }],
  ["revealNote", () => api.revealNote("n1"), "reveal_note", { id: "n1" }],
  ["trashNote", () => api.trashNote("n1"), "trash_note", { id: "n1" }],
  ["restoreNote", () => api.restoreNote("n1"), "restore_note", { id: "n1" }],
  ["purgeNote", () => api.purgeNote("n1"), "purge_note", { id: "n1" }],
  ["emptyTrash", () => api.emptyTrash(), "empty_trash", undefined],
  ["duplicateNote", () => api.duplicateNote("n1"), "duplicate_note", { id: "n1" }],
  ["hideNote", () => api.hideNote("n1"), "hide_note", { id: "n1" }],
  ["showNote", () => api.showNote("n1", true), "show_note", { id: "n1", here: true }],
  ["setNoteEverywhere", () => api.setNoteEverywhere("n1", false), "set_note_everywhere", { id: "n1", everywhere: false }],
  ["moveNoteToDesktop", () => api.moveNoteToDesktop("n1", key), "move_note_to_desktop", { id: "n1", desktop: key }],
  ["pinNoteToBoard", () => api.pinNoteToBoard("n1", "b1"), "pin_note_to_board", { id: "n1", boardId: "b1" }],
  ["takeNoteOffBoard", () => api.takeNoteOffBoard("n1"), "take_note_off_board", { id: "n1" }],
  ["tearOffNote", () => api.tearOffNote("n1", 1, 2, 3, 4), "tear_off_note", { id: "n1", sx: 1, sy: 2, dx: 3, dy: 4 }],
  ["beginDrag", () => api.beginDrag(), "begin_drag", undefined],
  ["getBoard", () => api.getBoard("b1"), "get_board", { id: "b1" }],
  ["listBoards", () => api.listBoards(), "list_boards", undefined],
  ["boardNotes", () => api.boardNotes("b1"), "board_notes", { id: "b1" }],
  ["newBoard()", () => api.newBoard(), "new_board", { name: "" }],
  ["newBoard(name)", () => api.newBoard("Ideas"), "new_board", { name: "Ideas" }],
  ["updateBoard", () => api.updateBoard("b1", { name: "X" }), "update_board", { id: "b1", patch: { name: "X" } }],
  ["resizeBoard", () => api.resizeBoard("b1", 600, 400, true), "resize_board", { id: "b1", w: 600, h: 400, proportional: true }],
  ["moveBoardHere", () => api.moveBoardHere("b1"), "move_board_here", { id: "b1" }],
  ["moveBoardToDesktop", () => api.moveBoardToDesktop("b1", key), "move_board_to_desktop", { id: "b1", desktop: key }],
  ["setBoardCollapsed", () => api.setBoardCollapsed("b1", false), "set_board_collapsed", { id: "b1", collapsed: false }],
  ["fitBoardStrip", () => api.fitBoardStrip("b1", 258), "fit_board_strip", { id: "b1", width: 258 }],
  ["tidyBoard", () => api.tidyBoard("b1"), "tidy_board", { id: "b1" }],
  ["deleteBoard", () => api.deleteBoard("b1", true), "delete_board", { id: "b1", keepNotes: true }],
  ["boardLinks", () => api.boardLinks("b1"), "board_links", { id: "b1" }],
  ["addLink", () => api.addLink("b1", "n1", "n2"), "add_link", { boardId: "b1", a: "n1", b: "n2" }],
  ["setLinkColor", () => api.setLinkColor("l1", "blue"), "set_link_color", { id: "l1", color: "blue" }],
  ["deleteLink", () => api.deleteLink("l1"), "delete_link", { id: "l1" }],
  ["listDesktops", () => api.listDesktops(), "list_desktops", undefined],
  ["peek", () => api.peek(), "peek", undefined],
  ["haptic", () => api.haptic(), "haptic", undefined],
  ["getSettings", () => api.getSettings(), "get_settings", undefined],
  ["saveSettings", () => api.saveSettings(settings), "save_settings", { settings }],
  ["cloudFolders", () => api.cloudFolders(), "cloud_folders", undefined],
  ["backupToFolder", () => api.backupToFolder("/b"), "backup_to_folder", { folder: "/b" }],
  ["backupToFile", () => api.backupToFile("/b/x.json"), "backup_to_file", { path: "/b/x.json" }],
  ["readBackup", () => api.readBackup("/b/x.json"), "read_backup", { path: "/b/x.json" }],
  ["restoreBackup", () => api.restoreBackup("/b/x.json", false), "restore_backup", { path: "/b/x.json", replace: false }],
  ["autoBackupStatus", () => api.autoBackupStatus(), "auto_backup_status", undefined],
  ["openDashboard()", () => api.openDashboard(), "open_dashboard", { page: null }],
  ["openDashboard(help)", () => api.openDashboard("help"), "open_dashboard", { page: "help" }],
];

describe("api", () => {
  it("has one method per command of the program", () => {
    expect(Object.keys(api)).toHaveLength(52);
    const covered = new Set(cases.map(([name]) => name.replace(/[ (].*$/, "")));
    expect([...covered].sort()).toEqual(Object.keys(api).sort());
  });

  it.each(cases)("%s sends its command and arguments", async (_name, run, cmd, args) => {
    const { sent } = fakeBridge();
    await run();
    expect(sent).toHaveLength(1);
    expect(sent[0].cmd).toBe(cmd);
    if (args === undefined) {
      expect(sent[0].hasArgs).toBe(false);
    } else {
      expect(sent[0].args).toStrictEqual(args);
      // Key order follows the command's argument table.
      expect(Object.keys(sent[0].args!)).toEqual(Object.keys(args));
    }
  });

  it("resolves with the command's result", async () => {
    const note = { id: "n1" };
    fakeBridge((cmd) => (cmd === "get_note" ? note : null));
    await expect(api.getNote("n1")).resolves.toBe(note);
    await expect(api.emptyTrash()).resolves.toBeNull();
  });

  it.each(["note n1 not found", "invalid args `id` for command `get_note`: invalid type", ""])(
    "rejects with exactly the error text %j",
    async (text) => {
      fakeBridge(() => {
        throw text;
      });
      await expect(api.getNote("n1")).rejects.toBe(text);
    },
  );

  it("starts every call at once, without waiting for the previous one", async () => {
    const { sent } = fakeBridge();
    const calls = [api.touchNote("a"), api.touchNote("b"), api.getSettings()];
    expect(sent.map((s) => s.cmd)).toEqual(["touch_note", "touch_note", "get_settings"]);
    await Promise.all(calls);
  });
});

const eventCases: [keyof typeof events, string][] = [
  ["noteChanged", "note-changed"],
  ["dataChanged", "data-changed"],
  ["boardChanged", "board-changed"],
  ["boardHover", "board-hover"],
  ["dragEnd", "drag-end"],
  ["notePinned", "note-pinned"],
  ["noteLeaving", "note-leaving"],
  ["noteReveal", "note-reveal"],
  ["settingsChanged", "settings-changed"],
  ["dashboardPage", "dashboard-page"],
  ["flushSaves", "flush-saves"],
];

describe("events", () => {
  it("has the ten events and the program's one question", () => {
    expect(Object.keys(events).sort()).toEqual(eventCases.map(([m]) => m).sort());
  });

  it.each(eventCases)("%s hands the %s payload itself to the handler until stopped", async (method, name) => {
    const { emit, stopped } = fakeBridge();
    const got: unknown[] = [];
    const subscribe = events[method] as (handler: (payload: unknown) => void) => Promise<() => void>;
    const stop = await subscribe((payload) => got.push(payload));
    const payload = { noteId: "n1", nested: { a: [1] } };
    emit(name, payload);
    emit(name, null);
    emit("some-other-event", 1);
    stop();
    emit(name, "late");
    expect(got).toEqual([payload, null]);
    expect(got[0]).toBe(payload);
    expect(stopped).toEqual([name]);
  });
});

describe("Subscriptions", () => {
  it("stops a subscription that resolves after the page was torn down", async () => {
    let resolveStop!: (stop: () => void) => void;
    const stop = vi.fn();
    const list = new Subscriptions();
    list.add(new Promise((resolve) => (resolveStop = resolve)));
    list.stopAll();
    expect(stop).not.toHaveBeenCalled();
    resolveStop(stop);
    await Promise.resolve();
    await Promise.resolve();
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("stops resolved subscriptions once, and silences handlers at once", async () => {
    const { emit, stopped } = fakeBridge();
    const list = new Subscriptions();
    const got: unknown[] = [];
    list.on(events.noteChanged, (note) => got.push(note));
    list.on(events.dragEnd, (end) => got.push(end));
    await Promise.resolve();
    await Promise.resolve();
    emit("note-changed", 1);
    list.stopAll();
    list.stopAll();
    emit("note-changed", 2);
    expect(got).toEqual([1]);
    expect(stopped.sort()).toEqual(["drag-end", "note-changed"]);
  });
});
