// What each built page loads before its first frame: the scripts its HTML
// names and everything they import at the top, followed file by file. The
// dashboard draws its cards without the editor, which is most of the pages'
// code; it asks for it later, so it must not come with the first load.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const DIST = resolve(__dirname, "../dist");
// A text only the editor's code holds: the class its view gives the writing.
const EDITOR_MARK = '"ProseMirror"';

/** The scripts a page runs before its first frame, with their texts. */
function firstLoad(page: string): Map<string, string> {
  const html = readFileSync(resolve(DIST, page), "utf8");
  const named = [...html.matchAll(/<script[^>]*\ssrc="\.\/([^"]+\.js)"/g)].map((m) => m[1]);
  const files = new Map<string, string>();
  const visit = (file: string) => {
    if (files.has(file)) return;
    const text = readFileSync(resolve(DIST, file), "utf8");
    files.set(file, text);
    // Static imports only: `import("...")` comes when the code asks for it.
    for (const m of text.matchAll(/(?:\bfrom|\bimport)\s*"\.\/([^"]+\.js)"/g)) visit(`assets/${m[1]}`);
  };
  named.forEach(visit);
  return files;
}

const holdsEditor = (files: Map<string, string>) => [...files.values()].some((text) => text.includes(EDITOR_MARK));

describe("the built pages' first load", () => {
  it("of a note holds the editor (the mark this check looks for is the editor's)", () => {
    expect(holdsEditor(firstLoad("note.html"))).toBe(true);
  });

  it("of the dashboard holds no editor code, which it reaches only by asking for it", () => {
    const files = firstLoad("dashboard.html");
    expect(files.size).toBeGreaterThan(1);
    expect(holdsEditor(files)).toBe(false);
    const later = [...files.values()].flatMap((text) => [...text.matchAll(/import\("\.\/([^"]+\.js)"\)/g)].map((m) => m[1]));
    expect(later.some((file) => readFileSync(resolve(DIST, "assets", file), "utf8").includes(EDITOR_MARK))).toBe(true);
  });
});
