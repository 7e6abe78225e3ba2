import { render } from "solid-js/web";
import { NotePage, readNoteAddress } from "./NotePage";
import "./note.css";

const address = readNoteAddress(window.location.search);
// A page without a note is the program's spare, kept loaded so that its web
// process stays warm for the next note that wakes: it shows nothing.
if (address.id) {
  const dispose = render(() => <NotePage {...address} />, document.getElementById("app")!);
  // Closing the window takes the note down with it, which sends its last writing.
  window.addEventListener("pagehide", () => dispose(), { once: true });
}
