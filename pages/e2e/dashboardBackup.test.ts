// The dashboard's backup section in WebKitGTK against the program's dev host,
// whose home folder holds a Dropbox folder: backing up to that cloud folder
// and to a file chosen in the save dialog, then restoring the file picked in
// the open dialog by replacing everything and by adding its notes.
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { DevHost } from "./devHost";
import { webkitPages, type WebKitPage } from "./webkitKit";
import type { BackupSummary, Board, Note } from "../assets/records";

const home = mkdtempSync(join(tmpdir(), "quova-page-home-"));
const dropbox = join(home, "Dropbox");
mkdirSync(dropbox);
const kit = webkitPages({ home });
afterAll(() => rmSync(home, { recursive: true, force: true }));

const SIZE = { width: 1100, height: 760 };
const OFF_DESKTOP = '"Off the desktop"';

const doc = (text: string) =>
  JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

async function writtenNote(host: DevHost, text: string): Promise<Note> {
  const note = await host.call<Note>("new_note", { boardId: null, at: null, loose: true });
  return host.call<Note>("update_note", { id: note.id, patch: { content: doc(text), plain: text } });
}

const plains = (host: DevHost) => host.call<Note[]>("list_notes").then((notes) => notes.map((n) => n.plain).sort());

/** The toast's text, or "" while none shows. */
const toast = (page: WebKitPage) => page.locator(".toast").evaluateAll((all) => all.map((el) => el.textContent ?? "").join(""));

/** Opens a file for a restore: the dialog is answered before the button is pressed. */
async function pickForRestore(page: WebKitPage, host: DevHost, path: string): Promise<void> {
  await host.answerDialog(path);
  await page.getByRole("button", { name: "Restore from a backup file…" }).click();
}

describe("backup and restore", () => {
  it("backs up to the cloud folder and to a chosen file, then restores by replacing and by adding", async () => {
    const host = kit.host;
    // Besides the welcome note: a loose note, a board holding one note, and one in the trash.
    await writtenNote(host, "groceries");
    const board = await host.call<Board>("new_board", { name: "Trip" });
    const packing = await writtenNote(host, "pack bags");
    await host.call("pin_note_to_board", { id: packing.id, boardId: board.id });
    const old = await writtenNote(host, "old idea");
    await host.call("trash_note", { id: old.id });
    const backedUp = await plains(host);
    expect(backedUp).toHaveLength(3);

    const page = await kit.open("dashboard.html#backup", { size: SIZE });
    await page.locator(".view-settings #backup").waitFor();
    await page.eventsOpen();
    expect(await page.locator("#backup .muted-note").allTextContents()).toContain("Saved in a “Quova Notes Backups” folder in your drive.");

    // Back up now, to the cloud drive's folder.
    const cloud = page.getByRole("button", { name: "☁️ Dropbox" });
    expect(await cloud.getAttribute("title")).toBe(dropbox);
    await cloud.click();
    await expect.poll(() => toast(page)).toBe("Backed up 3 notes to Dropbox › Quova Notes Backups.");
    const written = readdirSync(join(dropbox, "Quova Notes Backups"));
    expect(written).toHaveLength(1);
    const backup = join(dropbox, "Quova Notes Backups", written[0]);

    // And to a file chosen in the save dialog.
    const chosen = join(home, "chosen.json");
    await host.answerDialog(chosen);
    await page.getByRole("button", { name: "Choose where…" }).click();
    await expect.poll(() => toast(page)).toBe("Backed up 3 notes.");
    const today = new Date().toISOString().slice(0, 10);
    expect((await page.invoked("shell:save_dialog")).map((call) => call.args)).toEqual([
      { defaultPath: `Quova Notes backup ${today}.json`, filters: [{ name: "Quova Notes backup", extensions: ["json"] }] },
    ]);
    expect((await host.call<BackupSummary>("read_backup", { path: chosen })).notes).toBe(3);

    // Things change after the backup.
    await writtenNote(host, "after the backup");

    // Another program's file of the same shape is refused, and nothing is picked.
    const stranger = join(home, "stranger.json");
    const text = readFileSync(backup, "utf8");
    expect(text).toContain('"app": "quova-notes"');
    writeFileSync(stranger, text.replace('"app": "quova-notes"', '"app": "other-notes"'));
    await pickForRestore(page, host, stranger);
    await expect.poll(() => toast(page)).toBe("that file isn't a Quova Notes backup");
    expect(await page.locator("#backup .picked").count()).toBe(0);
    expect((await page.invoked("shell:open_dialog")).at(-1)!.args).toEqual({
      directory: false,
      filters: [{ name: "Quova Notes backup", extensions: ["json", "quovanotes"] }],
    });

    // The backup picked: its summary, made on this computer.
    await pickForRestore(page, host, backup);
    await page.locator("#backup .picked").waitFor();
    const summary = await host.call<BackupSummary>("read_backup", { path: backup });
    const created = await page.evaluate(
      (at) => new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(new Date(at)),
      summary.createdAt,
    );
    expect(await page.locator("#backup .picked p").innerText()).toBe(
      `Backup from ${summary.device}, ${created}\n3 notes, 1 board, 1 in the trash`,
    );
    expect(await page.locator("#backup .picked b").innerText()).toBe(`Backup from ${summary.device}`);
    expect(await page.locator("#backup .picked .warning").count()).toBe(0);

    // Replacing asks first.
    await page.getByRole("button", { name: "Replace my notes with this backup…" }).click();
    expect(await page.locator("#backup .picked .warning").innerText()).toBe(
      "This replaces all your current notes, boards and settings with the backup. A safety copy of what you have now is saved first.",
    );
    expect(await host.call<Note[]>("list_notes").then((notes) => notes.length)).toBe(4);
    await page.getByRole("button", { name: "Replace everything" }).click();
    await expect.poll(() => toast(page)).toBe("Restored 3 notes and 1 board.");
    expect(await plains(host)).toEqual(backedUp);
    expect((await host.call<Note[]>("list_trash")).map((n) => n.id)).toEqual([old.id]);
    await page.getByRole("button", { name: "Restore from a backup file…" }).waitFor();
    expect(await page.locator("#backup .picked").count()).toBe(0);

    // Adding the same notes again: the two that were not on the board wait off the desktop.
    await pickForRestore(page, host, backup);
    await page.locator("#backup .picked").waitFor();
    await page.getByRole("button", { name: "Add these notes to mine" }).click();
    await expect.poll(() => toast(page)).toBe(`Added 3 notes and 1 board. 2 are waiting under ${OFF_DESKTOP} so you can place them.`);
    // The toast only tells: a press where it shows reaches what lies under it.
    expect(
      await page.locator(".toast").evaluate((shown) => {
        const box = shown.getBoundingClientRect();
        return shown.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
      }),
    ).toBe(false);
    expect(await plains(host)).toEqual([...backedUp, ...backedUp].sort());
    expect(await host.call<Board[]>("list_boards").then((boards) => boards.length)).toBe(2);

    // A restore that fails keeps the backup picked, with the failure in the toast.
    await pickForRestore(page, host, chosen);
    await page.locator("#backup .picked").waitFor();
    unlinkSync(chosen);
    await page.getByRole("button", { name: "Add these notes to mine" }).click();
    await expect.poll(() => toast(page)).toMatch(new RegExp(`^reading ${chosen.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`));
    expect(await page.locator("#backup .picked").count()).toBe(1);
    expect(await host.call<Note[]>("list_notes").then((notes) => notes.length)).toBe(6);

    // The library shows what the restores brought.
    await page.locator(".side-row").evaluateAll((rows) =>
      rows.find((row) => row.querySelector(".side-name")?.textContent === "All notes")?.setAttribute("data-picked", ""),
    );
    await page.locator(".side-row[data-picked]").click();
    await page.locator(".view-all").waitFor();
    await expect.poll(() => page.locator(".view-all .note-card").count()).toBe(6);
    expect(await page.problems()).toEqual([]);
  });
});
