// WebKitGTK, the engine the app's windows run, driven through Debian's
// WebKitWebDriver, which opens the MiniBrowser of the same WebKitGTK build.
// One browser per test file: its own X display when the tests have none, its
// own driver, one window; close() ends every process it started.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { createServer } from "node:net";
import { machine } from "node:os";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";
import { openDisplay, stop, track, type Display } from "./display";
import { WebKitPage } from "./page";

export const WEBKIT_DRIVER = process.env.QUOVA_WEBKIT_DRIVER ?? "/usr/bin/WebKitWebDriver";

/**
 * The pages are painted as the app's own windows paint them: by Skia on the
 * CPU into shared memory. Left to itself the browser paints through Mesa's GL,
 * whose software rasteriser has crashed its painting thread under load.
 */
const APP_PAINTING = { WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1", WEBKIT_DMABUF_RENDERER_FORCE_SHM: "1" };

/** The MiniBrowser of the system's WebKitGTK 4.1, in the library folder of the machine's own architecture. */
export function miniBrowser(): string {
  if (process.env.QUOVA_MINIBROWSER) return process.env.QUOVA_MINIBROWSER;
  const place = (folder: string) => `/usr/lib/${folder}/webkit2gtk-4.1/MiniBrowser`;
  const found = readdirSync("/usr/lib").filter((folder) => existsSync(place(folder)));
  const own = found.find((folder) => folder.startsWith(`${machine()}-`)) ?? found[0];
  if (!own) throw new Error("no MiniBrowser in /usr/lib/*/webkit2gtk-4.1 (scripts/setup installs webkit2gtk-driver)");
  return place(own);
}

function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => ok(port));
    });
  });
}

async function driverReady(url: string, driver: ChildProcess, log: () => string): Promise<void> {
  const end = Date.now() + 15_000;
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended (${driver.exitCode}): ${log()}`);
    try {
      const answer = await fetch(`${url}/status`);
      if (answer.ok && (await answer.json()).value?.ready) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error(`WebKitWebDriver never answered at ${url}: ${log()}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

export class WebKitBrowser {
  private constructor(
    private readonly display: Display,
    private readonly driverProcess: ChildProcess,
    readonly driver: WebDriver,
    readonly page: WebKitPage,
  ) {}

  static async launch(): Promise<WebKitBrowser> {
    const display = await openDisplay();
    let driverProcess: ChildProcess | undefined;
    try {
      const port = await freePort();
      // Its own process group, so the browser it starts ends with it.
      driverProcess = spawn(WEBKIT_DRIVER, [`--port=${port}`], {
        env: { ...process.env, ...APP_PAINTING, DISPLAY: display.name, NO_AT_BRIDGE: "1", GTK_A11Y: "none" },
        stdio: ["ignore", "pipe", "pipe"],
        detached: true,
      });
      track(driverProcess, true);
      let log = "";
      driverProcess.stdout!.on("data", (chunk) => (log = (log + String(chunk)).slice(-4000)));
      driverProcess.stderr!.on("data", (chunk) => (log = (log + String(chunk)).slice(-4000)));
      driverProcess.once("error", (error) => (log += `\n${error.message} (scripts/setup installs webkit2gtk-driver)`));
      const url = `http://127.0.0.1:${port}`;
      await driverReady(url, driverProcess, () => log);
      const capabilities = new Capabilities({
        "webkitgtk:browserOptions": { binary: miniBrowser(), args: ["--automation"] },
      });
      const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
      return new WebKitBrowser(display, driverProcess, driver, new WebKitPage(driver));
    } catch (error) {
      await killGroup(driverProcess);
      await display.close();
      throw error;
    }
  }

  /** The driver's process, which leads the group of the browser and its web processes. */
  get driverPid(): number | undefined {
    return this.driverProcess.pid;
  }

  async close(): Promise<void> {
    try {
      await this.driver.quit();
    } catch {
      // the driver is gone already; its group is ended below
    }
    await killGroup(this.driverProcess);
    await this.display.close();
  }
}

async function killGroup(child: ChildProcess | undefined): Promise<void> {
  if (!child?.pid) return;
  try {
    process.kill(-child.pid, "SIGTERM");
  } catch {
    // the group is empty
  }
  await stop(child);
}
