import { defineConfig, type Plugin } from "vite";
import solid from "vite-plugin-solid";
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

const root = __dirname;

// The licence texts travel with the fonts; nothing in the pages imports them,
// so they are emitted by hand next to the font files.
function fontLicences(): Plugin {
  return {
    name: "quova-font-licences",
    apply: "build",
    generateBundle() {
      const folder = resolve(root, "fonts/licenses");
      for (const file of readdirSync(folder)) {
        this.emitFile({ type: "asset", fileName: `fonts/licenses/${file}`, source: readFileSync(resolve(folder, file)) });
      }
    },
  };
}

export default defineConfig({
  root,
  base: "./",
  plugins: [solid(), fontLicences()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2021",
    // Fonts are always files of our own scheme, never inlined or fetched.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        note: resolve(root, "note.html"),
        board: resolve(root, "board.html"),
        dashboard: resolve(root, "dashboard.html"),
      },
      output: {
        // The framework in a chunk of its own; what every page draws a note
        // with (the client, the note's look, its writing as markup, the
        // drawing, sounds, menus) in another; the editor and the live note
        // component in a third, which the dashboard loads only once a note is
        // opened: most of the pages' code, none of it needed for the cards.
        manualChunks: (id) => {
          if (/node_modules\/(solid-js)\//.test(id)) return "solid";
          if (/node_modules\/(@tiptap|prosemirror-|orderedmap|rope-sequence|w3c-keyname|linkifyjs)/.test(id)) return "editor";
          if (/\/assets\/((bridge|api|records|catalog|look|sounds|frames)\.ts|paper\.css)$/.test(id)) return "paper";
          if (/\/assets\/(editor\/content|doodle\/doodle|notepaper\/(keys|menus|swatches))\.ts$/.test(id)) return "paper";
          if (/\/assets\/(editor|doodle|notepaper)\//.test(id)) return "editor";
          return undefined;
        },
        assetFileNames: (info) =>
          /\.(woff2?|ttf)$/.test(info.names?.[0] ?? info.name ?? "") ? "fonts/[name][extname]" : "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    projects: [
      {
        extends: true,
        test: { name: "unit", environment: "jsdom", include: ["tests/**/*.test.{ts,tsx}"] },
      },
      {
        extends: true,
        test: {
          name: "e2e",
          environment: "node",
          include: ["e2e/**/*.test.ts"],
          testTimeout: 60_000,
          hookTimeout: 60_000,
          // A real engine on a busy machine: a card's crumple, a reload or an
          // event can take well over the one second a poll waits by default.
          expect: { poll: { timeout: 10_000 } },
        },
      },
    ],
  },
});
