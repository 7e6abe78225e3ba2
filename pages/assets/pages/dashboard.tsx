import { render } from "solid-js/web";
import { announceFirstPaint } from "../bridge";
import { DashboardLayout } from "../dashboard/DashboardLayout";
import "../dashboard/dashboard.css";

render(() => <DashboardLayout hash={window.location.hash} />, document.getElementById("app")!);
announceFirstPaint();
