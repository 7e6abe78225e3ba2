// The sidebar: the brand, the search field and a row per view.
import { For, onMount, Show, type JSX } from "solid-js";
import { useDashboard } from "./controller";
import type { View } from "./logic";
import { Wordmark } from "./Wordmark";

function Row(props: { icon: string; name: string; count?: number; selected: boolean; muted?: boolean; onClick: () => void }) {
  return (
    <button class="side-row" classList={{ selected: props.selected, muted: props.muted }} onClick={() => props.onClick()}>
      <span class="side-icon">{props.icon}</span>
      <span class="side-name">{props.name}</span>
      <Show when={props.count !== undefined}>
        <span class="side-count">{props.count}</span>
      </Show>
    </button>
  );
}

export function Sidebar(): JSX.Element {
  const dash = useDashboard();
  const is = (kind: View["kind"], id?: string) => dash.view().kind === kind && (id === undefined || dash.view().id === id);
  let field!: HTMLInputElement;
  // Opened on the library, the page has nothing but the search to type into,
  // and whoever opens it and types at once is looking for a note: the field
  // has the keys from the page's first moment. The help, welcome and
  // settings pages keep theirs for scrolling.
  onMount(() => {
    if (dash.view().kind === "all") field.focus();
  });
  return (
    <nav class="sidebar">
      <div class="brand">
        <span class="brand-square" />
        <Wordmark size={18} />
      </div>
      <input
        ref={field}
        class="search"
        type="search"
        placeholder="Search notes"
        value={dash.query()}
        onInput={(event) => dash.search(event.currentTarget.value)}
      />
      <div class="side-rows">
        <Row icon="🗒️" name="All notes" count={dash.notes().length} selected={is("all")} onClick={() => dash.navigate({ kind: "all" })} />
        <Row
          icon="📥"
          name="Off the desktop"
          count={dash.hiddenNotes().length}
          selected={is("hidden")}
          onClick={() => dash.navigate({ kind: "hidden" })}
        />
        <h3 class="side-heading">Boards</h3>
        <For each={dash.boards()}>
          {(board) => (
            <Row
              icon={board.emoji}
              name={board.name}
              count={board.noteCount}
              selected={is("board", board.id)}
              onClick={() => dash.navigate({ kind: "board", id: board.id })}
            />
          )}
        </For>
        <Row icon="＋" name="New board" muted selected={false} onClick={() => void dash.newBoard()} />
      </div>
      <div class="side-bottom">
        <Row icon="🗑️" name="Trash" count={dash.trash().length} selected={is("trash")} onClick={() => dash.navigate({ kind: "trash" })} />
        <Row icon="⚙️" name="Settings" selected={is("settings")} onClick={() => dash.navigate({ kind: "settings" })} />
        <Row
          icon="❓"
          name="How it works"
          selected={is("help") || is("welcome")}
          onClick={() => dash.navigate({ kind: "help" })}
        />
      </div>
    </nav>
  );
}
