// The built pages as the WebKitGTK tests serve them: a copy of dist/ whose
// pages load the tests' stand-in (standIn.js) before their own scripts.
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const DIST = resolve(__dirname, "../../dist");
const STAND_IN = "__e2e/standIn.js";
/** Makes the copy; the caller removes it when done. */
export function servedPages(): string {
  if (!existsSync(join(DIST, "note.html"))) throw new Error(`no built pages in ${DIST}: run npm run build first`);
  const copy = mkdtempSync(join(tmpdir(), "quova-webkit-pages-"));
  cpSync(DIST, copy, { recursive: true });
  mkdirSync(join(copy, "__e2e"));
  writeFileSync(join(copy, STAND_IN), readFileSync(resolve(__dirname, "standIn.js")));
  for (const name of readdirSync(copy).filter((file) => file.endsWith(".html"))) {
    const html = readFileSync(join(copy, name), "utf8");
    if (!html.includes("<head>")) throw new Error(`${name} has no <head> to load the stand-in from`);
    writeFileSync(join(copy, name), html.replace("<head>", `<head>\n    <script src="./${STAND_IN}"></script>`));
  }
  return copy;
}
