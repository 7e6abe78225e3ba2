import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { SettingsPage, sampleInk } from "../assets/dashboard/SettingsPage";
import type { AutoBackupStatus, BackupSummary, CloudFolder, Settings } from "../assets/records";
import { FakeProgram, makeSettings, settle } from "./support/fakeProgram";

let program: FakeProgram;
let dispose: (() => void) | null = null;
let stored: Settings;
let said: string[];

interface Setup {
  settings?: Partial<Settings>;
  clouds?: CloudFolder[];
  status?: AutoBackupStatus;
}

async function mount(setup: Setup = {}) {
  stored = makeSettings(setup.settings);
  said = [];
  program
    .on("get_settings", () => stored)
    .on("save_settings", (args) => (stored = args!.settings as Settings))
    .on("cloud_folders", () => setup.clouds ?? [])
    .on("auto_backup_status", () => setup.status ?? { lastAt: null, lastPath: null, lastError: null });
  const host = document.createElement("div");
  document.body.append(host);
  const onImported = vi.fn();
  const run = async <T,>(call: Promise<T>) => {
    try {
      return await call;
    } catch (error) {
      said.push(String(error));
      return undefined;
    }
  };
  dispose = render(() => <SettingsPage say={(text) => said.push(text)} run={run} onImported={onImported} />, host);
  await settle(20);
  const button = (name: string) => [...host.querySelectorAll("button")].find((b) => b.textContent?.trim() === name) as HTMLButtonElement;
  const click = async (name: string) => {
    const found = button(name);
    if (!found) throw new Error(`no button ${name} in ${host.textContent}`);
    found.click();
    await settle(20);
  };
  const select = (label: string) => host.querySelector(`select[aria-label="${label}"]`) as HTMLSelectElement;
  const choose = async (label: string, value: string) => {
    const field = select(label);
    field.value = value;
    field.dispatchEvent(new Event("change", { bubbles: true }));
    await settle(20);
  };
  const type = async (label: string, value: string) => {
    const field = host.querySelector(`input[aria-label="${label}"]`) as HTMLInputElement;
    field.value = value;
    field.dispatchEvent(new Event("change", { bubbles: true }));
    await settle(20);
  };
  const saved = () => program.of("save_settings").map((call) => call.args!.settings as Settings);
  return { host, button, click, select, choose, type, saved, onImported, text: () => host.textContent ?? "" };
}

beforeEach(() => {
  program = new FakeProgram();
});
afterEach(() => {
  dispose?.();
  dispose = null;
  program.stop();
  document.body.innerHTML = "";
});

describe("settings", () => {
  it("save the whole copy with the change, and keep what the program answers", async () => {
    const { choose, saved, select } = await mount({ settings: { tilt: false } });
    await choose("Pen", "typewriter");
    await choose("Text size", "XL");
    expect(saved()).toEqual([
      makeSettings({ tilt: false, defaultPen: "typewriter" }),
      makeSettings({ tilt: false, defaultPen: "typewriter", defaultTextSize: "XL" }),
    ]);
    expect(select("Pen").value).toBe("typewriter");
  });

  it("take what the program holds after a failed save, so the next change is not sent over it", async () => {
    const { host, saved } = await mount();
    program.on("save_settings", (args) => {
      stored = args!.settings as Settings; // stored, then applying it failed
      throw "the shortcut Control+Alt+N is taken";
    });
    const tilt = [...host.querySelectorAll("label.check")].find((l) => l.textContent?.startsWith("Slightly"))!.querySelector("input")!;
    tilt.click();
    await settle(20);
    expect(said).toEqual(["the shortcut Control+Alt+N is taken"]);
    program.on("save_settings", (args) => (stored = args!.settings as Settings));
    const sounds = [...host.querySelectorAll("label.check")].find((l) => l.textContent?.startsWith("Paper sounds"))!.querySelector("input")!;
    sounds.click();
    await settle(20);
    expect(saved()[1]).toEqual(makeSettings({ tilt: false, sounds: true }));
  });

  it("show no choice for a layer the select does not offer", async () => {
    const { select } = await mount({ settings: { defaultLayer: "normal" } });
    expect(select("Where new notes sit").selectedIndex).toBe(-1);
  });

  it.each([
    [{ defaultInk: "red", defaultPen: "sharpie" }, "red"],
    [{ defaultInk: "", defaultPen: "ballpoint" }, "blue"],
    [{ defaultInk: "", defaultPen: "nonsense" }, "graphite"],
  ])("draw the sample note with ink %o → %s", (settings, ink) => {
    expect(sampleInk(settings)).toBe(ink);
  });
});

describe("the backup section", () => {
  const dropbox = { name: "Dropbox", path: "/home/u/Dropbox" };

  it.each<[string, Setup, string[]]>([
    ["no clouds", {}, ["Off", "Every day, to a folder I choose…"]],
    ["a cloud", { clouds: [dropbox] }, ["Off", "Every day, to Dropbox", "Every day, to a folder I choose…"]],
    [
      "a folder of the user's",
      { settings: { autoBackupFolder: "/srv/mine" } },
      ["Off", "Every day, to /srv/mine", "Every day, to a folder I choose…"],
    ],
  ])("offers automatic backups with %s", async (_name, setup, options) => {
    const { select } = await mount(setup);
    expect([...select("Automatic backup").options].map((o) => o.textContent)).toEqual(options);
  });

  it.each([
    ["abc", 10],
    ["0", 10],
    ["250", 100],
    ["-3", 1],
  ])("keeps the last %j as %i", async (typed, kept) => {
    const { type, saved } = await mount({ settings: { autoBackupFolder: "/srv/mine" } });
    await type("Backups to keep", typed);
    expect(saved().at(-1)!.autoBackupKeep).toBe(kept);
  });

  it("backs up to a cloud folder and says where", async () => {
    program.on("backup_to_folder", () => ({ path: "/home/u/Dropbox/Quova Notes Backups/b.json", notes: 1 }));
    const { click } = await mount({ clouds: [dropbox] });
    await click("☁️ Dropbox");
    expect(program.of("backup_to_folder")[0].args).toEqual({ folder: "/home/u/Dropbox" });
    expect(said).toEqual(["Backed up 1 note to Dropbox › Quova Notes Backups."]);
  });

  it("backs up to a file chosen in the save dialog, and nothing when it is cancelled", async () => {
    let answer: string | null = null;
    program.on("shell:save_dialog", () => answer).on("backup_to_file", () => ({ path: "/tmp/b.json", notes: 3 }));
    const { click } = await mount();
    await click("Choose where…");
    expect(program.of("backup_to_file")).toEqual([]);
    answer = "/tmp/b.json";
    await click("Choose where…");
    const dialog = program.of("shell:save_dialog")[1].args!;
    expect(dialog.defaultPath).toMatch(/^Quova Notes backup \d{4}-\d\d-\d\d\.json$/);
    expect(dialog.filters).toEqual([{ name: "Quova Notes backup", extensions: ["json"] }]);
    expect(program.of("backup_to_file")[0].args).toEqual({ path: "/tmp/b.json" });
    expect(said).toEqual(["Backed up 3 notes."]);
  });

  it.each<[string, AutoBackupStatus, string[]]>([
    ["made a backup", { lastAt: Date.now() + 60_000, lastPath: "/srv/mine/b.json", lastError: null }, ["Automatic backups are on. The first one has been made."]],
    ["found one from earlier", { lastAt: Date.now() - 3_600_000, lastPath: "/srv/mine/b.json", lastError: null }, []],
    ["failed", { lastAt: null, lastPath: null, lastError: "folder is read-only" }, []],
  ])("switches the automatic backup on to a chosen folder and tells only when it %s", async (_name, status, toasts) => {
    let answer: string | null = null;
    program.on("shell:open_dialog", () => answer);
    const { choose, saved, text } = await mount();
    await choose("Automatic backup", "__choose");
    expect(saved()).toEqual([]);
    expect(program.of("shell:open_dialog")[0].args).toEqual({ directory: true, title: "Back up automatically to…" });
    answer = "/srv/mine";
    program.on("auto_backup_status", () => status);
    await choose("Automatic backup", "__choose");
    expect(saved()[0].autoBackupFolder).toBe("/srv/mine");
    expect(said).toEqual(toasts);
    if (status.lastError) expect(text()).toContain("The last automatic backup failed: folder is read-only");
  });

  it("restores a picked backup by adding its notes, and keeps it picked when that fails", async () => {
    const summary: BackupSummary = { path: "/tmp/b.json", createdAt: Date.UTC(2026, 5, 1, 10), device: "", notes: 1, boards: 0, trashed: 2, thisComputer: false };
    program.on("shell:open_dialog", () => "/tmp/b.json").on("read_backup", () => summary);
    program.on("restore_backup", () => Promise.reject("that file isn't a Quova Notes backup"));
    const { click, text, onImported } = await mount();
    await click("Restore from a backup file…");
    expect(program.of("shell:open_dialog")[0].args).toEqual({ directory: false, filters: [{ name: "Quova Notes backup", extensions: ["json", "quovanotes"] }] });
    expect(text()).toContain("Backup from another computer");
    expect(text()).toContain("1 note, 0 boards, 2 in the trash");
    expect(text()).toContain("Made on another computer:");
    await click("Add these notes to mine");
    expect(said).toEqual(["that file isn't a Quova Notes backup"]);
    expect(text()).toContain("Backup from another computer");
    program.on("restore_backup", () => ({ notes: 1, boards: 0, offDesktop: 3 }));
    await click("Add these notes to mine");
    expect(program.of("restore_backup").map((c) => c.args)).toEqual([{ path: "/tmp/b.json", replace: false }, { path: "/tmp/b.json", replace: false }]);
    expect(said[1]).toBe('Added 1 note and 0 boards. 3 are waiting under "Off the desktop" so you can place them.');
    expect(text()).toContain("Restore from a backup file…");
    expect(onImported).toHaveBeenCalledTimes(1);
  });

  it("replaces everything only after the confirmation", async () => {
    const summary: BackupSummary = { path: "/tmp/b.json", createdAt: 0, device: "laptop", notes: 4, boards: 1, trashed: 0, thisComputer: true };
    program.on("shell:open_dialog", () => "/tmp/b.json").on("read_backup", () => summary).on("restore_backup", () => ({ notes: 4, boards: 1, offDesktop: 0 }));
    const { click, text } = await mount();
    await click("Restore from a backup file…");
    expect(text()).toContain("Backup from laptop");
    expect(text()).not.toContain("Made on another computer");
    await click("Replace my notes with this backup…");
    expect(program.of("restore_backup")).toEqual([]);
    expect(text()).toContain("A safety copy of what you have now is saved first.");
    await click("Replace everything");
    expect(program.of("restore_backup")[0].args).toEqual({ path: "/tmp/b.json", replace: true });
    expect(said).toEqual(["Restored 4 notes and 1 board."]);
  });
});
