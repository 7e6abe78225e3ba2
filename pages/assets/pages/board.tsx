import { render } from "solid-js/web";
import { BoardPage, readBoardId } from "./BoardPage";
import "../board/board.css";

const dispose = render(() => <BoardPage id={readBoardId(window.location.search)} />, document.getElementById("app")!);
// Closing the window takes the notes down with it, which sends their last writing.
window.addEventListener("pagehide", () => dispose(), { once: true });
