// The dashboard's rules that need no page: views, counted texts, relative
// times, backup paths and the automatic-backup choice (grouping: library.ts).
import type { CloudFolder, RestoreResult } from "../records";

export type ViewKind = "all" | "hidden" | "board" | "search" | "trash" | "settings" | "help" | "welcome";

export interface View {
  kind: ViewKind;
  id?: string;
}

/** "1 note", "2 notes", "0 notes". */
export function counted(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? "" : "s"}`;
}

/** The view a page address opens on; "backup" opens the settings. */
export function initialView(hash: string): View {
  const page = hash.replace(/^#/, "");
  if (page === "help" || page === "welcome" || page === "settings") return { kind: page };
  if (page === "backup") return { kind: "settings" };
  return { kind: "all" };
}

/** "5 minutes ago", "yesterday"… in the user's language. */
export function relativeTime(at: number, now: number, locale?: string): string {
  const format = new Intl.RelativeTimeFormat(locale, { numeric: "auto" });
  const minutes = Math.round((now - at) / 60_000);
  if (minutes < 60) return format.format(-minutes, "minute");
  if (minutes < 1440) return format.format(-Math.round(minutes / 60), "hour");
  return format.format(-Math.round(minutes / 1440), "day");
}

/** Where a backup file lies, for people: "Dropbox › Quova Notes Backups". */
export function prettyPath(path: string, clouds: readonly CloudFolder[]): string {
  const cloud = clouds.find((folder) => folder.path !== "" && path.startsWith(folder.path));
  const rest = cloud ? path.slice(cloud.path.length) : path;
  const pieces = rest.split(/[\\/]/).filter((piece) => piece !== "");
  pieces.pop();
  return [...(cloud ? [cloud.name] : []), ...pieces].join(" › ");
}

/** The automatic-backup select's value: off, one of the clouds, or a folder of the user's. */
export function autoBackupChoice(folder: string, clouds: readonly CloudFolder[]): string {
  if (folder === "") return "";
  return clouds.some((cloud) => cloud.path === folder) ? folder : "__custom";
}

/** The number of automatic backups to keep from what was typed: 1 to 100, 10 for nothing. */
export function keepValue(typed: string): number {
  const value = Math.round(Number(typed));
  if (!Number.isFinite(value) || value === 0) return 10;
  return Math.min(100, Math.max(1, value));
}

/** The default name of a backup made today (UTC). */
export function backupFileName(now: number): string {
  return `Quova Notes backup ${new Date(now).toISOString().slice(0, 10)}.json`;
}

export function restoreMessage(result: RestoreResult, replace: boolean): string {
  const done = `${replace ? "Restored" : "Added"} ${counted(result.notes, "note")} and ${counted(result.boards, "board")}.`;
  if (result.offDesktop === 0) return done;
  return `${done} ${result.offDesktop} are waiting under "Off the desktop" so you can place them.`;
}

/** The picked backup's counts: "1 note, 0 boards, 2 in the trash". */
export function backupCounts(summary: { notes: number; boards: number; trashed: number }): string {
  const counts = `${counted(summary.notes, "note")}, ${counted(summary.boards, "board")}`;
  return summary.trashed === 0 ? counts : `${counts}, ${summary.trashed} in the trash`;
}
