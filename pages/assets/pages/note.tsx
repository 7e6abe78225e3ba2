import { render } from "solid-js/web";
import { NotePage, readNoteAddress, type NoteAddress } from "./NotePage";
import "./note.css";

function show(address: NoteAddress): void {
  const dispose = render(() => <NotePage {...address} />, document.getElementById("app")!);
  // Closing the window takes the note down with it, which sends its last writing.
  window.addEventListener("pagehide", () => dispose(), { once: true });
}

const address = readNoteAddress(window.location.search);
if (address.id) {
  show(address);
} else {
  // A spare page, loaded ahead: the program hands it the address of the note
  // to show when a sleeping note wakes, which is sooner than loading anew.
  const spare = window as unknown as { __quovaAdopt?: (search: string) => void };
  spare.__quovaAdopt = (search) => {
    delete spare.__quovaAdopt;
    window.history.replaceState(null, "", search);
    show(readNoteAddress(search));
  };
}
