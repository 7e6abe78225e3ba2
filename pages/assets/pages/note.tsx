import { render } from "solid-js/web";
import { Scaffold } from "./Scaffold";
import "../page.css";
import "../paper.css";

render(() => <Scaffold name="Note" />, document.getElementById("app")!);
