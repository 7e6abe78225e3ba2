// Backup and restore: back up now to a cloud folder or a chosen file, the
// daily automatic backup, and restoring a backup file by replacing
// everything or adding its notes.
import { createEffect, createSignal, For, onMount, Show } from "solid-js";
import { api } from "../api";
import { shell } from "../bridge";
import type { AutoBackupStatus, BackupSummary, CloudFolder, Settings } from "../records";
import type { Run } from "./controller";
import { autoBackupChoice, backupCounts, backupFileName, counted, keepValue, prettyPath, relativeTime, restoreMessage } from "./logic";

export interface BackupSectionProps {
  settings: Settings;
  commit: (change: Partial<Settings>) => Promise<void>;
  say: (text: string) => void;
  run: Run;
  onRestored: () => void;
}

const BACKUP_FILTER = { name: "Quova Notes backup", extensions: ["json"] };
const RESTORE_FILTER = { name: "Quova Notes backup", extensions: ["json", "quovanotes"] };

function createdText(at: number): string {
  return new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(new Date(at));
}

export function BackupSection(props: BackupSectionProps) {
  const [clouds, setClouds] = createSignal<CloudFolder[]>([]);
  const [status, setStatus] = createSignal<AutoBackupStatus | null>(null);
  const [busy, setBusy] = createSignal(false);
  const [picked, setPicked] = createSignal<BackupSummary | null>(null);
  const [confirming, setConfirming] = createSignal(false);
  const choice = () => autoBackupChoice(props.settings.autoBackupFolder, clouds());

  // Not wrapped: a failure to load shows nothing.
  const load = () =>
    Promise.all([api.cloudFolders(), api.autoBackupStatus()]).then(
      ([folders, current]) => {
        setClouds(folders);
        setStatus(current);
      },
      () => {},
    );
  onMount(() => void load());

  async function busyWith<T>(call: () => Promise<T>): Promise<T | undefined> {
    setBusy(true);
    try {
      return await props.run(call());
    } finally {
      setBusy(false);
    }
  }

  async function backupToCloud(cloud: CloudFolder): Promise<void> {
    const summary = await busyWith(() => api.backupToFolder(cloud.path));
    if (summary) props.say(`Backed up ${counted(summary.notes, "note")} to ${prettyPath(summary.path, clouds())}.`);
  }

  async function backupToChosenFile(): Promise<void> {
    const path = await props.run(
      shell.saveDialog({ defaultPath: backupFileName(Date.now()), filters: [BACKUP_FILTER] }),
    );
    if (!path) return;
    const summary = await busyWith(() => api.backupToFile(path));
    if (summary) props.say(`Backed up ${counted(summary.notes, "note")}.`);
  }

  let select!: HTMLSelectElement;
  createEffect(() => {
    select.value = choice();
  });

  async function chooseAutomatic(value: string): Promise<void> {
    if (value === "__custom") return;
    let folder = value;
    if (value === "__choose") {
      const chosen = await props.run(shell.openDialog({ directory: true, title: "Back up automatically to…" }));
      if (!chosen) return;
      folder = chosen;
    }
    const since = Date.now();
    await props.commit({ autoBackupFolder: folder });
    await load();
    if (folder === "") return;
    // Only a backup made since the choice counts as the first one; otherwise
    // the status line says what happened.
    const made = status()?.lastAt;
    if (!status()?.lastError && typeof made === "number" && made >= since) {
      props.say("Automatic backups are on. The first one has been made.");
    }
  }

  async function pick(): Promise<void> {
    const path = await props.run(shell.openDialog({ directory: false, filters: [RESTORE_FILTER] }));
    if (!path) return;
    const summary = await busyWith(() => api.readBackup(path));
    if (!summary) return;
    setPicked(summary);
    setConfirming(false);
  }

  async function restore(replace: boolean): Promise<void> {
    const backup = picked();
    if (!backup) return;
    const result = await busyWith(() => api.restoreBackup(backup.path, replace));
    if (!result) return;
    setPicked(null);
    setConfirming(false);
    props.say(restoreMessage(result, replace));
    props.onRestored();
  }

  const statusLine = () => {
    const current = status();
    if (!props.settings.autoBackupFolder || !current) return null;
    if (current.lastError) return { failed: true, text: `The last automatic backup failed: ${current.lastError}` };
    if (current.lastAt === null) return null;
    const when = relativeTime(current.lastAt, Date.now());
    const where = current.lastPath ? ` in ${prettyPath(current.lastPath, clouds())}` : "";
    return { failed: false, text: `Last backup ${when}${where}.` };
  };

  return (
    <div class="settings-section backup" id="backup">
      <h2>Backup &amp; restore</h2>
      <p class="muted-note">
        A backup is a single file with all your notes, boards, strings, trash and settings. Put it in your cloud drive and it's safe
        even if this computer isn't.
      </p>

      <h3>Back up now</h3>
      <div class="button-row">
        <For each={clouds()}>
          {(cloud) => (
            <button class="btn" title={cloud.path} disabled={busy()} onClick={() => void backupToCloud(cloud)}>
              ☁️ {cloud.name}
            </button>
          )}
        </For>
        <button class="btn" disabled={busy()} onClick={() => void backupToChosenFile()}>
          Choose where…
        </button>
      </div>
      <p class="muted-note">
        <Show
          when={clouds().length > 0}
          fallback={
            "No cloud drive found on this computer. If you use Google Drive, OneDrive, Dropbox or iCloud Drive, install its desktop app and it'll show up here. Or choose any folder."
          }
        >
          Saved in a “Quova Notes Backups” folder in your drive.
        </Show>
      </p>

      <h3>Automatic backup</h3>
      <div class="auto-row">
        <select ref={select} aria-label="Automatic backup" onChange={(event) => void chooseAutomatic(event.currentTarget.value)}>
          <option value="">Off</option>
          <For each={clouds()}>{(cloud) => <option value={cloud.path}>Every day, to {cloud.name}</option>}</For>
          <Show when={choice() === "__custom"}>
            <option value="__custom">Every day, to {props.settings.autoBackupFolder}</option>
          </Show>
          <option value="__choose">Every day, to a folder I choose…</option>
        </select>
        <Show when={props.settings.autoBackupFolder}>
          <label class="keep">
            keep the last
            <input
              type="number"
              min="1"
              max="100"
              aria-label="Backups to keep"
              value={props.settings.autoBackupKeep}
              onChange={(event) => void props.commit({ autoBackupKeep: keepValue(event.currentTarget.value) })}
            />
          </label>
        </Show>
      </div>
      <Show when={statusLine()}>
        {(line) => (
          <p class="muted-note" classList={{ failure: line().failed }}>
            {line().text}
          </p>
        )}
      </Show>

      <h3>Restore</h3>
      <Show
        when={picked()}
        fallback={
          <button class="btn" disabled={busy()} onClick={() => void pick()}>
            Restore from a backup file…
          </button>
        }
      >
        {(backup) => (
          <div class="picked">
            <p>
              <b>Backup from {backup().device || "another computer"}</b>, {createdText(backup().createdAt)}
              <br />
              {backupCounts(backup())}
            </p>
            <Show when={!backup().thisComputer}>
              <p class="warning">
                Made on another computer: notes whose desktop doesn't exist here wait under “Off the desktop”, and boards under “Not on
                a desktop”, until you put them somewhere.
              </p>
            </Show>
            <Show
              when={confirming()}
              fallback={
                <div class="button-row">
                  <button class="btn primary" disabled={busy()} onClick={() => setConfirming(true)}>
                    Replace my notes with this backup…
                  </button>
                  <button class="btn" disabled={busy()} onClick={() => void restore(false)}>
                    Add these notes to mine
                  </button>
                  <button class="btn" onClick={() => setPicked(null)}>
                    Cancel
                  </button>
                </div>
              }
            >
              <p class="warning">
                This replaces all your current notes, boards and settings with the backup. A safety copy of what you have now is saved first.
              </p>
              <div class="button-row">
                <button class="btn" onClick={() => setConfirming(false)}>
                  Cancel
                </button>
                <button class="btn danger solid" disabled={busy()} onClick={() => void restore(true)}>
                  Replace everything
                </button>
              </div>
            </Show>
          </div>
        )}
      </Show>
    </div>
  );
}
