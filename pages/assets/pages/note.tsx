import { render } from "solid-js/web";
import { NotePage, readNoteAddress } from "./NotePage";
import "./note.css";

const dispose = render(() => <NotePage {...readNoteAddress(window.location.search)} />, document.getElementById("app")!);
// Closing the window takes the note down with it, which sends its last writing.
window.addEventListener("pagehide", () => dispose(), { once: true });
