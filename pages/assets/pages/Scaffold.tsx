import { createResource, Show } from "solid-js";
import { api } from "../api";

/** A page that only shows its name and what the program answers. */
export function Scaffold(props: { name: string }) {
  const [settings] = createResource(() => api.getSettings());
  return (
    <main class="scaffold">
      <h1>{props.name}</h1>
      <Show when={!settings.loading} fallback={<p>Loading…</p>}>
        <Show when={!settings.error} fallback={<p class="error">{String(settings.error)}</p>}>
          <pre class="settings">{JSON.stringify(settings(), null, 2)}</pre>
        </Show>
      </Show>
    </main>
  );
}
