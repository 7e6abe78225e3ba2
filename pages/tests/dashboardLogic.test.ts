import { describe, expect, it } from "vitest";
import {
  autoBackupChoice,
  backupCounts,
  backupFileName,
  counted,
  initialView,
  keepValue,
  prettyPath,
  relativeTime,
  restoreMessage,
} from "../assets/dashboard/logic";
import { deriveLibrary } from "../assets/dashboard/library";
import type { NoteListItem } from "../assets/records";
import { makeNote } from "./support/fakeProgram";

const item = (id: string, status: string, location: string): NoteListItem => ({ ...makeNote({ id }), status, location });
const noteGroups = (notes: readonly NoteListItem[]) => deriveLibrary(notes).groups;

describe("counted texts", () => {
  it.each([
    [0, "note", "0 notes"],
    [1, "note", "1 note"],
    [3, "note", "3 notes"],
    [1, "board", "1 board"],
    [2, "board", "2 boards"],
  ])("%i %s → %s", (n, word, text) => {
    expect(counted(n, word)).toBe(text);
  });
});

describe("the view a page address opens", () => {
  it.each([
    ["", "all"],
    ["#", "all"],
    ["#help", "help"],
    ["#welcome", "welcome"],
    ["#settings", "settings"],
    ["#backup", "settings"],
    ["#trash", "all"],
    ["#board", "all"],
  ])("%j → %s", (hash, kind) => {
    expect(initialView(hash)).toEqual({ kind });
  });

  it("opens the welcome with how to reach the program where no tray shows its icon", () => {
    expect(initialView("#no-tray")).toEqual({ kind: "welcome", noTray: true });
  });
});

describe("note groups", () => {
  it("orders by where notes show, keeps creation order within a status, and groups by title", () => {
    const notes = [
      item("a", "hidden", "Off the desktop"),
      item("b", "elsewhere", "Desktop 2"),
      item("c", "missing", "Its desktop is gone"),
      item("d", "here", "Desktop 1"),
      item("e", "board", "📌 Ideas"),
      item("f", "elsewhere", "Desktop 3"),
      item("g", "everywhere", "Every desktop"),
      item("h", "elsewhere", "Desktop 2"),
      item("i", "here", "Desktop 1"),
    ];
    expect(noteGroups(notes).map((group) => [group.title, group.notes.map((note) => note.id)])).toEqual([
      ["On this desktop", ["d", "i"]],
      ["Every desktop", ["g"]],
      ["Desktop 2", ["b", "h"]],
      ["Desktop 3", ["f"]],
      ["On 📌 Ideas", ["e"]],
      ["Its desktop is gone", ["c"]],
      ["Off the desktop", ["a"]],
    ]);
  });

  it("gives two boards of one name a group each, as a restore that adds a backup's boards leaves them", () => {
    const onBoard = (id: string, boardId: string) => ({ ...item(id, "board", "📌 Ideas"), boardId });
    const groups = noteGroups([onBoard("a", "b1"), onBoard("b", "b2"), onBoard("c", "b1")]);
    expect(groups.map((group) => [group.title, group.notes.map((note) => note.id)])).toEqual([
      ["On 📌 Ideas", ["a", "c"]],
      ["On 📌 Ideas", ["b"]],
    ]);
    expect(new Set(groups.map((group) => group.key)).size).toBe(2);
  });

  it("gives no groups for no notes", () => {
    expect(noteGroups([])).toEqual([]);
  });
});

describe("relative times", () => {
  const now = Date.UTC(2026, 11, 14, 12, 0, 0);
  const min = 60_000;
  it.each([
    [0, "this minute"],
    [1 * min, "1 minute ago"],
    [59 * min, "59 minutes ago"],
    [60 * min, "1 hour ago"],
    [150 * min, "3 hours ago"],
    [1439 * min, "24 hours ago"],
    [1440 * min, "yesterday"],
    [3 * 1440 * min, "3 days ago"],
  ])("%i ms ago → %s", (ago, text) => {
    expect(relativeTime(now - ago, now, "en")).toBe(text);
  });
});

describe("the pretty path", () => {
  const clouds = [
    { name: "Dropbox", path: "/home/u/Dropbox" },
    { name: "Google Drive", path: "C:\\Users\\u\\Google Drive" },
  ];
  it.each([
    ["/home/u/Dropbox/Quova Notes Backups/Quova Notes 2026-12-14.json", "Dropbox › Quova Notes Backups"],
    ["C:\\Users\\u\\Google Drive\\Quova Notes Backups\\b.json", "Google Drive › Quova Notes Backups"],
    ["/home/u/Dropbox/b.json", "Dropbox"],
    ["/home/u/backups//mine/b.json", "home › u › backups › mine"],
    ["b.json", ""],
  ])("%s → %s", (path, pretty) => {
    expect(prettyPath(path, clouds)).toBe(pretty);
  });
});

describe("the automatic-backup choice", () => {
  const clouds = [{ name: "Dropbox", path: "/home/u/Dropbox" }];
  it.each([
    ["", clouds, ""],
    ["/home/u/Dropbox", clouds, "/home/u/Dropbox"],
    ["/home/u/elsewhere", clouds, "__custom"],
    ["/home/u/Dropbox", [], "__custom"],
  ])("%j → %j", (folder, list, choice) => {
    expect(autoBackupChoice(folder, list)).toBe(choice);
  });
});

describe("the number of backups kept", () => {
  it.each([
    ["0", 10],
    ["abc", 10],
    ["", 10],
    ["250", 100],
    ["-3", 1],
    ["1", 1],
    ["25", 25],
    ["100", 100],
  ])("%j keeps %i", (typed, kept) => {
    expect(keepValue(typed)).toBe(kept);
  });
});

describe("backup texts", () => {
  it("names a backup by today's date in UTC", () => {
    expect(backupFileName(Date.UTC(2026, 0, 5, 23, 59))).toBe("Quova Notes backup 2026-01-05.json");
  });

  it.each([
    [{ notes: 1, boards: 0, trashed: 2 }, "1 note, 0 boards, 2 in the trash"],
    [{ notes: 3, boards: 1, trashed: 0 }, "3 notes, 1 board"],
  ])("counts %o as %s", (summary, text) => {
    expect(backupCounts(summary)).toBe(text);
  });

  it.each([
    [{ notes: 4, boards: 1, offDesktop: 0 }, true, "Restored 4 notes and 1 board."],
    [{ notes: 1, boards: 2, offDesktop: 3 }, false, 'Added 1 note and 2 boards. 3 are waiting under "Off the desktop" so you can place them.'],
  ])("reports %o (replace %s)", (result, replace, text) => {
    expect(restoreMessage(result, replace)).toBe(text);
  });
});
