import { render } from "solid-js/web";
import { Scaffold } from "./Scaffold";
import "../page.css";

render(() => <Scaffold name="Board" />, document.getElementById("app")!);
