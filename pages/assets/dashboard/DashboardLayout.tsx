// The whole dashboard page: sidebar, the main area's views, the note
// overlay and the toast.
import { afterNextFrame } from "../frames";
import { Match, onCleanup, onMount, Show, Switch } from "solid-js";
import { createDashboard, DashboardContext } from "./controller";
import { HelpPage } from "./HelpPage";
import { loadNotePaper, NoteOverlay } from "./NoteOverlay";
import { SettingsPage } from "./SettingsPage";
import { Sidebar } from "./Sidebar";
import { AllView, BoardView, HiddenView, SearchView, TopBar, TrashView } from "./views";

/** How long after the first cards have been drawn the editor's code is asked for. */
export const EDITOR_PRELOAD_DELAY_MS = 1000;

export function DashboardLayout(props: { hash: string }) {
  const dash = createDashboard(props.hash);
  let preload: ReturnType<typeof setTimeout> | undefined;
  let mounted = true;
  onMount(() => {
    // The editor comes once the first cards are on the screen, so that a note
    // opened later shows at once without holding back the cards. So do the
    // pens' fonts: a font is read when a card first needs it, and until then
    // the card shows its paper without its writing (a search's results, a
    // scroll down the library).
    void dash.start().then(() =>
      afterNextFrame(() => {
        if (!mounted) return;
        document.fonts?.forEach((face) => void face.load().catch(() => {}));
        preload = setTimeout(() => void loadNotePaper().catch(() => {}), EDITOR_PRELOAD_DELAY_MS);
      }),
    );
  });
  onCleanup(() => {
    mounted = false;
    clearTimeout(preload);
    dash.stop();
  });
  const kind = () => dash.view().kind;
  const withTopBar = () => !["settings", "help", "welcome"].includes(kind());
  return (
    <DashboardContext.Provider value={dash}>
      <div class="layout">
        <Sidebar />
        <main class="main">
          <Show when={dash.settings()}>
            {(settings) => (
              <>
                <Show when={withTopBar()}>
                  <TopBar settings={settings()} />
                </Show>
                <Switch>
                  <Match when={kind() === "all"}>
                    <AllView />
                  </Match>
                  <Match when={kind() === "hidden"}>
                    <HiddenView />
                  </Match>
                  <Match when={dash.viewedBoard()}>{(board) => <BoardView board={board()} />}</Match>
                  <Match when={kind() === "search"}>
                    <SearchView />
                  </Match>
                  <Match when={kind() === "trash"}>
                    <TrashView />
                  </Match>
                  <Match when={kind() === "settings"}>
                    <SettingsPage say={dash.say} run={dash.run} onImported={() => void dash.reload()} />
                  </Match>
                  <Match when={kind() === "help" || kind() === "welcome"}>
                    <HelpPage
                      settings={settings()}
                      welcome={kind() === "welcome"}
                      noTray={dash.view().noTray === true}
                      onDone={() => dash.navigate({ kind: "all" })}
                    />
                  </Match>
                </Switch>
              </>
            )}
          </Show>
        </main>
        <Show when={dash.settings() && dash.openNote()}>
          <NoteOverlay
            note={dash.openNote()!}
            settings={dash.settings()!}
            onClose={() => {
              dash.setOpenNote(null);
              void dash.reload();
            }}
            onHide={() => {
              const id = dash.openNote()!.id;
              dash.setOpenNote(null);
              dash.hide(id);
            }}
            onTrash={() => {
              const id = dash.openNote()!.id;
              dash.setOpenNote(null);
              void dash.crumple(id, false);
            }}
          />
        </Show>
        <Show when={dash.toast() !== ""}>
          <div class="toast" role="status">
            {dash.toast()}
          </div>
        </Show>
      </div>
    </DashboardContext.Provider>
  );
}
