import { render } from "solid-js/web";
import { createNoteEditor, loadContent } from "../editor/editor";
import { NotePage, readNoteAddress } from "./NotePage";
import "./note.css";

function show(search: string): void {
  const dispose = render(() => <NotePage {...readNoteAddress(search)} />, document.getElementById("app")!);
  // Closing the window takes the note down with it, which sends its last writing.
  window.addEventListener("pagehide", () => dispose(), { once: true });
}

/**
 * What every note's first frame needs, done in the spare before any note
 * needs it: the pens' fonts read, and an editor made and taken down once, so
 * that the editor's code has run before the note's own is made.
 */
function warmUp(): void {
  document.fonts?.forEach((face) => void face.load().catch(() => {}));
  const host = document.createElement("div");
  const doc = loadContent(
    JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "-" }] }] }),
    "-",
  ).doc;
  createNoteEditor(host, doc, { inkSoak: true }).destroy();
}

const spare = window as unknown as { __quovaShowNote?: (search: string) => boolean };
if (readNoteAddress(window.location.search).id) {
  show(window.location.search);
} else {
  // A page without a note is the program's spare: loaded, its scripts run and
  // its fonts at hand, it shows nothing until the program gives it to a note
  // that wakes, once, and tells it which (the query the note's own address
  // would have had).
  warmUp();
  spare.__quovaShowNote = (search) => {
    delete spare.__quovaShowNote;
    history.replaceState(null, "", search);
    show(search);
    return true;
  };
}
