// The board's paper name tag: its emoji opens the emoji menu, a double click
// turns the name into a field. Enter keeps the new name, Escape drops it.
import { onMount, Show } from "solid-js";

export interface NameTagProps {
  emoji: string;
  name: string;
  renaming: boolean;
  onRename(): void;
  /** The field was left with this text; the page decides what to keep. */
  onCommit(text: string): void;
  onCancel(): void;
  onEmoji(): void;
}

function RenameField(props: { name: string; onCommit(text: string): void; onCancel(): void }) {
  let field!: HTMLInputElement;
  onMount(() => {
    field.focus();
    field.select();
  });
  return (
    <input
      ref={field}
      class="tag-input"
      value={props.name}
      spellcheck={false}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          field.blur();
        } else if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          props.onCancel();
        }
      }}
      onBlur={() => props.onCommit(field.value)}
    />
  );
}

export function NameTag(props: NameTagProps) {
  return (
    <div class="tag" title="Double-click to rename" onDblClick={() => props.onRename()}>
      <button type="button" class="tag-emoji" title="Change emoji" onClick={() => props.onEmoji()}>
        {props.emoji}
      </button>
      <Show when={props.renaming} fallback={<span class="tag-name">{props.name}</span>}>
        <RenameField name={props.name} onCommit={props.onCommit} onCancel={props.onCancel} />
      </Show>
    </div>
  );
}
