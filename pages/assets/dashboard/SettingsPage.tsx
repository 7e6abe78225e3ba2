// The settings view: every setting, saved the moment it changes, beside a
// sample note drawn with the defaults for new notes; then backup and restore.
import { createEffect, createSignal, For, onMount, Show, type JSX } from "solid-js";
import { api } from "../api";
import { PAPER_COLORS, PAPERS, PENS, INKS, SHAPES, TEXT_SIZES, entryOf } from "../catalog";
import { contentHtml, type DocNode } from "../editor/content";
import { paperStyle, penOf } from "../look";
import type { Settings } from "../records";
import { BackupSection } from "./BackupSection";
import type { Run } from "./controller";
import "../paper.css";

export interface SettingsPageProps {
  say: (text: string) => void;
  run: Run;
  onImported: () => void;
}

const SAMPLE: DocNode = {
  type: "doc",
  content: [
    { type: "paragraph", content: [{ type: "text", text: "Call the plumber" }] },
    {
      type: "taskList",
      content: [
        { type: "taskItem", attrs: { checked: true }, content: [{ type: "paragraph", content: [{ type: "text", text: "Milk" }] }] },
        { type: "taskItem", attrs: { checked: false }, content: [{ type: "paragraph", content: [{ type: "text", text: "Birthday card" }] }] },
      ],
    },
  ],
};
// A fixed document of our own, so its markup holds nothing from outside.
const SAMPLE_HTML = contentHtml(SAMPLE);

/** The ink a new note gets: the chosen one, else its pen's own. */
export function sampleInk(settings: Pick<Settings, "defaultInk" | "defaultPen">): string {
  return settings.defaultInk || penOf(settings.defaultPen).ink || "black";
}

function SampleNote(props: { settings: Settings }) {
  const look = () => ({
    color: props.settings.defaultColor,
    pen: props.settings.defaultPen,
    ink: sampleInk(props.settings),
    textSize: props.settings.defaultTextSize,
  });
  return (
    <div class="sample-note">
      <div class={`paper ${entryOf(PAPERS, props.settings.defaultPaper, "plain").key}`} style={paperStyle(look())}>
        <div class="glue" />
        <div class="body card-body">
          <div class="writing" innerHTML={SAMPLE_HTML} />
        </div>
      </div>
    </div>
  );
}

function Field(props: { label: string; children: JSX.Element }) {
  return (
    <div class="field">
      <span class="field-label">{props.label}</span>
      <div class="field-control">{props.children}</div>
    </div>
  );
}

function Select(props: { label: string; value: string; options: { value: string; text: string }[]; onChange: (value: string) => void }) {
  let select!: HTMLSelectElement;
  // Set once the options exist; a value without an option shows no choice.
  createEffect(() => {
    select.value = props.value;
  });
  return (
    <Field label={props.label}>
      <select ref={select} aria-label={props.label} onChange={(event) => props.onChange(event.currentTarget.value)}>
        <For each={props.options}>{(option) => <option value={option.value}>{option.text}</option>}</For>
      </select>
    </Field>
  );
}

function Check(props: { checked: boolean; lead?: string; text: string; onChange: (on: boolean) => void }) {
  return (
    <label class="check">
      <input type="checkbox" checked={props.checked} onChange={(event) => props.onChange(event.currentTarget.checked)} />
      <span>
        <Show when={props.lead}>
          <b>{props.lead}</b>
        </Show>
        {props.text}
      </span>
    </label>
  );
}

function Shortcut(props: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <Field label={props.label}>
      <input type="text" aria-label={props.label} value={props.value} onChange={(event) => props.onChange(event.currentTarget.value)} />
    </Field>
  );
}

export function SettingsPage(props: SettingsPageProps) {
  const [copy, setCopy] = createSignal<Settings | null>(null);

  onMount(() => {
    api.getSettings().then(setCopy, () => {});
  });

  async function commit(change: Partial<Settings>): Promise<void> {
    const current = copy();
    if (!current) return;
    const saved = await props.run(api.saveSettings({ ...current, ...change }));
    if (saved) {
      setCopy(saved);
      return;
    }
    // The program may have stored the settings before applying them failed:
    // take what it holds, so the next change is not sent over it.
    api.getSettings().then(setCopy, () => {});
  }

  const restored = () => {
    api.getSettings().then(setCopy, () => {});
    props.onImported();
  };

  return (
    <section class="view view-settings">
      <h1>Settings</h1>
      <Show when={copy()}>
        {(s) => (
          <>
            <div class="settings-section">
              <h2>New notes</h2>
              <div class="new-notes">
                <div class="fields">
                  <Field label="Paper colour">
                    <div class="swatches">
                      <For each={PAPER_COLORS}>
                        {(color) => (
                          <button
                            class="swatch"
                            classList={{ current: s().defaultColor === color.key }}
                            title={color.label}
                            aria-label={color.label}
                            style={{ background: color.hex }}
                            onClick={() => void commit({ defaultColor: color.key })}
                          />
                        )}
                      </For>
                    </div>
                  </Field>
                  <Select
                    label="Pen"
                    value={s().defaultPen}
                    options={PENS.map((pen) => ({ value: pen.key, text: `${pen.label} — ${pen.font}` }))}
                    onChange={(value) => void commit({ defaultPen: value })}
                  />
                  <Select
                    label="Ink"
                    value={s().defaultInk}
                    options={[{ value: "", text: "The pen's own ink" }, ...INKS.map((ink) => ({ value: ink.key, text: ink.label }))]}
                    onChange={(value) => void commit({ defaultInk: value })}
                  />
                  <Select
                    label="Text size"
                    value={s().defaultTextSize}
                    options={TEXT_SIZES.map((size) => ({ value: size.key, text: size.label }))}
                    onChange={(value) => void commit({ defaultTextSize: value })}
                  />
                  <Select
                    label="Shape"
                    value={s().defaultShape}
                    options={SHAPES.map((shape) => ({ value: shape.key, text: shape.label }))}
                    onChange={(value) => void commit({ defaultShape: value })}
                  />
                  <Select
                    label="Paper"
                    value={s().defaultPaper}
                    options={PAPERS.map((paper) => ({ value: paper.key, text: paper.label }))}
                    onChange={(value) => void commit({ defaultPaper: value })}
                  />
                  <Select
                    label="Where new notes sit"
                    value={s().defaultLayer}
                    options={[
                      { value: "wallpaper", text: "On the desktop, behind windows" },
                      { value: "top", text: "In front of other windows" },
                    ]}
                    onChange={(value) => void commit({ defaultLayer: value as Settings["defaultLayer"] })}
                  />
                </div>
                <SampleNote settings={s()} />
              </div>
            </div>
            <div class="settings-section">
              <h2>Look and feel</h2>
              <Check
                checked={s().effects}
                lead="Realistic paper"
                text=" — soft shadows, lift and slap-on animations. Turn off to save a little battery."
                onChange={(on) => void commit({ effects: on })}
              />
              <Check
                checked={s().tilt}
                lead="Slightly tilted notes"
                text=", like they were stuck on by hand."
                onChange={(on) => void commit({ tilt: on })}
              />
              <Check
                checked={s().sounds}
                lead="Paper sounds"
                text=" — peel, pat, pushpin and crumple."
                onChange={(on) => void commit({ sounds: on })}
              />
              <Check
                checked={s().aging}
                lead="Aging paper"
                text=" — notes you don't touch for days yellow, curl and start to hang loose."
                onChange={(on) => void commit({ aging: on })}
              />
              <Check
                checked={s().inkSoak}
                lead="Ink soak"
                text=" — fresh writing looks wet for a moment. (Applies to notes opened after the change.)"
                onChange={(on) => void commit({ inkSoak: on })}
              />
            </div>
            <div class="settings-section">
              <h2>Keyboard shortcuts</h2>
              <p class="muted-note">
                Work in any app. Use names like <code>Control+Alt+N</code> or <code>Command+Shift+Y</code>.
              </p>
              <Shortcut label="New note" value={s().shortcutNew} onChange={(value) => void commit({ shortcutNew: value })} />
              <Shortcut
                label="Open Dashboard"
                value={s().shortcutDashboard}
                onChange={(value) => void commit({ shortcutDashboard: value })}
              />
              <Shortcut label="Peek at notes" value={s().shortcutPeek} onChange={(value) => void commit({ shortcutPeek: value })} />
            </div>
            <div class="settings-section">
              <h2>General</h2>
              <Check
                checked={s().launchAtLogin}
                text="Open Quova Notes when I log in"
                onChange={(on) => void commit({ launchAtLogin: on })}
              />
            </div>
            <BackupSection settings={s()} commit={commit} say={props.say} run={props.run} onRestored={restored} />
          </>
        )}
      </Show>
    </section>
  );
}
