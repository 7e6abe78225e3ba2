// The browser's one window as the tests use it: the calls of Playwright's
// Page that the page tests need (evaluate, locators, mouse, keyboard, the
// stepped clock), over WebDriver.
import { Button, Key, Origin, type WebDriver } from "selenium-webdriver";

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Invoked {
  cmd: string;
  args?: Record<string, unknown>;
  label: string;
}

/** How long a locator waits for its element, like Playwright's auto-wait. */
const WAIT_MS = 10_000;

const KEYS: Record<string, string> = {
  Control: Key.CONTROL,
  Shift: Key.SHIFT,
  Alt: Key.ALT,
  Meta: Key.META,
  Enter: Key.ENTER,
  Escape: Key.ESCAPE,
  Tab: Key.TAB,
  Backspace: Key.BACK_SPACE,
  Delete: Key.DELETE,
  Home: Key.HOME,
  End: Key.END,
  PageUp: Key.PAGE_UP,
  PageDown: Key.PAGE_DOWN,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT,
  ArrowUp: Key.ARROW_UP,
  ArrowDown: Key.ARROW_DOWN,
};

function keyOf(name: string): string {
  const key = KEYS[name] ?? (name.length === 1 ? name : undefined);
  if (key === undefined) throw new Error(`no key named ${name}`);
  return key;
}

/** Elements found in the page: `query` is a script expression giving an array. */
export class Locator {
  constructor(
    private readonly page: WebKitPage,
    private readonly query: string,
    private readonly description: string,
  ) {}

  /** The element at that index only. */
  nth(index: number): Locator {
    return new Locator(this.page, `(${this.query}).slice(${index}, ${index + 1})`, `element ${index} of ${this.description}`);
  }

  /** The first element only. */
  first(): Locator {
    return new Locator(this.page, `(${this.query}).slice(0, 1)`, `the first of ${this.description}`);
  }

  /** Runs `fn` on every element found now. */
  evaluateAll<R, A = undefined>(fn: (elements: Element[], arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    return this.page.run<R>(`return (${fn})(${this.query}, arguments[0]);`, arg);
  }

  /** Waits for the first element, then runs `fn` on it. */
  async evaluate<R, A = undefined>(fn: (element: HTMLElement, arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    await this.waitFor({ state: "attached" });
    return this.page.run<R>(`return (${fn})((${this.query})[0], arguments[0]);`, arg);
  }

  count(): Promise<number> {
    return this.evaluateAll((elements) => elements.length);
  }

  getAttribute(name: string): Promise<string | null> {
    return this.evaluate((el, attribute) => el.getAttribute(attribute), name);
  }

  innerText(): Promise<string> {
    return this.evaluate((el) => el.innerText);
  }

  allTextContents(): Promise<string[]> {
    return this.evaluateAll((elements) => elements.map((el) => el.textContent ?? ""));
  }

  /** The first element's box in the window (null when it is not there). */
  async boundingBox(): Promise<Box | null> {
    return this.evaluateAll((elements) => {
      if (!elements[0]) return null;
      const r = elements[0].getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }

  /** Waits until the first element is there ("attached") or also shows ("visible", the default). */
  async waitFor(options: { state?: "attached" | "visible" } = {}): Promise<void> {
    const visible = (options.state ?? "visible") === "visible";
    const end = Date.now() + WAIT_MS;
    for (;;) {
      const found = await this.evaluateAll(
        (elements, mustShow) => !!elements[0] && (!mustShow || elements[0].getClientRects().length > 0),
        visible,
      );
      if (found) return;
      if (Date.now() > end) throw new Error(`${this.description} never showed up`);
      await new Promise((ok) => setTimeout(ok, 25));
    }
  }

  /**
   * A real click at the element's centre, or at `position` from its top-left
   * corner, once the element holds still (an entry animation moves it).
   */
  async click(options: { position?: { x: number; y: number } } = {}): Promise<void> {
    // Scrolled into view only once it holds still and only when it is not
    // in view: scrolling a window's page while its paper is still moving
    // would shift the page for good.
    await this.waitFor();
    let box = await this.stableBox();
    const inView = await this.page.run<boolean>(
      "const b = arguments[0]; return b.x >= 0 && b.y >= 0 && b.x + b.width <= visualViewport.width && b.y + b.height <= visualViewport.height;",
      box,
    );
    if (!inView) {
      await this.evaluate((el) => el.scrollIntoView({ block: "nearest", inline: "nearest" }));
      box = await this.stableBox();
    }
    const at = options.position ?? { x: box.width / 2, y: box.height / 2 };
    await this.reachableAt(box.x + at.x, box.y + at.y);
    await this.page.mouse.click(box.x + at.x, box.y + at.y);
  }

  /**
   * Waits until a press at (x, y) would land on the element, not on
   * something laid over it (a toast, an overlay): a real click there would
   * go to that instead, and the test would wait for an answer that never comes.
   */
  private async reachableAt(x: number, y: number): Promise<void> {
    const end = Date.now() + WAIT_MS;
    for (;;) {
      const cover = await this.evaluate(
        (el, point) => {
          const hit = document.elementFromPoint(point.x, point.y);
          if (!hit || el.contains(hit)) return null;
          return `${hit.tagName.toLowerCase()}.${[...hit.classList].join(".")} “${(hit.textContent ?? "").slice(0, 60)}”`;
        },
        { x, y },
      );
      if (cover === null) return;
      if (Date.now() > end) throw new Error(`${this.description} is covered by ${cover} where it would be clicked`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  }

  /** The box once no animation moves the element or what holds it, and two looks agree. */
  private async stableBox(): Promise<Box> {
    const end = Date.now() + WAIT_MS;
    let last: Box | null = null;
    for (;;) {
      const moving = await this.evaluate((el) =>
        document.getAnimations().some((animation) => {
          const target = (animation.effect as KeyframeEffect | null)?.target;
          return animation.playState === "running" && !!target && target.contains(el);
        }),
      );
      const box = moving ? null : await this.boundingBox();
      if (box && last && JSON.stringify(box) === JSON.stringify(last)) return box;
      if (Date.now() > end) throw new Error(`${this.description} never held still`);
      last = box;
      await new Promise((ok) => setTimeout(ok, 50));
    }
  }
}

export class WebKitPage {
  private kept: string[] = [];

  constructor(readonly driver: WebDriver) {}

  /** Runs a script body in the page (`arguments[0]` is `arg`); promises are awaited. */
  async run<R>(body: string, arg?: unknown): Promise<R> {
    return (await this.driver.executeScript(body, arg ?? null)) as R;
  }

  evaluate<R, A = undefined>(fn: (arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    return this.run<R>(`return (${fn})(arguments[0]);`, arg);
  }

  /**
   * Opens an address. `fakeClock` stops the page's time from its first script
   * on; `size` is the viewport the page gets, as a window of that size would
   * give it.
   */
  async goto(url: string, options: { fakeClock?: boolean; size?: { width: number; height: number } } = {}): Promise<void> {
    await this.collectProblems();
    this.kept = [];
    const fragment: string[] = [];
    if (options.fakeClock) fragment.push("e2e-clock");
    if (options.size) {
      const width = await this.setViewportSize(options.size);
      if (width > options.size.width) fragment.push(`e2e-width=${options.size.width}`);
    }
    await this.driver.get(fragment.length ? `${url}#${fragment.join("&")}` : url);
  }

  /** The browser window the calls act on. */
  currentWindow(): Promise<string> {
    return this.driver.getWindowHandle();
  }

  /**
   * Opens another browser window, as the program opens a second page beside
   * the first, and makes it the one the calls act on; answers its handle.
   */
  async openWindow(): Promise<string> {
    await this.driver.switchTo().newWindow("window");
    return this.driver.getWindowHandle();
  }

  /**
   * Makes that window the one the calls act on. `problems` then reads that
   * window's page (and the pages it showed before); a test asks each window
   * for its own.
   */
  async useWindow(handle: string): Promise<void> {
    await this.driver.switchTo().window(handle);
  }

  /** Closes every window but `keep` and acts on that one again. */
  async closeOtherWindows(keep: string): Promise<void> {
    for (const handle of await this.driver.getAllWindowHandles()) {
      if (handle === keep) continue;
      await this.driver.switchTo().window(handle);
      await this.driver.close();
    }
    await this.driver.switchTo().window(keep);
  }

  async reload(): Promise<void> {
    await this.collectProblems();
    await this.driver.navigate().refresh();
  }

  title(): Promise<string> {
    return this.driver.getTitle();
  }

  /**
   * Sizes the window so that the viewport has the height asked for and at
   * least the width (MiniBrowser's window has a smallest width of its own);
   * answers the viewport's width.
   */
  private async setViewportSize(size: { width: number; height: number }): Promise<number> {
    const measure = () =>
      this.run<[number, number, number, number]>("return [visualViewport.width, visualViewport.height, outerWidth, outerHeight];");
    let [width, height, outerWidth, outerHeight] = await measure();
    for (let attempt = 0; attempt < 3 && (height !== size.height || width < size.width); attempt++) {
      await this.driver.manage().window().setRect({
        width: size.width + outerWidth - width,
        height: size.height + outerHeight - height,
      });
      [width, height, outerWidth, outerHeight] = await measure();
    }
    if (height !== size.height || width < size.width) {
      throw new Error(`the browser's viewport is ${width} x ${height}, not ${size.width} x ${size.height}`);
    }
    return width;
  }

  locator(selector: string): Locator {
    return new Locator(this, `Array.from(document.querySelectorAll(${JSON.stringify(selector)}))`, selector);
  }

  /** Elements of that role whose accessible name (label, else text) is `name`. */
  getByRole(role: "button", options: { name: string }): Locator {
    const query = `Array.from(document.querySelectorAll('button, [role="button"]')).filter((el) =>
      (el.getAttribute("aria-label") ?? el.textContent.trim()) === ${JSON.stringify(options.name)})`;
    return new Locator(this, query, `the ${role} "${options.name}"`);
  }

  /** Waits until the page's event stream is open, so announcements reach it. */
  async eventsOpen(): Promise<void> {
    const end = Date.now() + WAIT_MS;
    while (!(await this.run<boolean>("return (window.__streams || []).some((s) => s.readyState === 1);"))) {
      if (Date.now() > end) throw new Error("the page never opened its event stream");
      await new Promise((ok) => setTimeout(ok, 25));
    }
  }

  /** Every call the page made since it loaded, or those of one command. */
  async invoked(cmd?: string): Promise<Invoked[]> {
    const all = await this.run<Invoked[]>("return window.__invoked || [];");
    return cmd ? all.filter((call) => call.cmd === cmd) : all;
  }

  /** Uncaught errors and console errors of every page shown since the last goto. */
  async problems(): Promise<string[]> {
    return [...this.kept, ...(await this.run<string[]>("return window.__problems || [];"))];
  }

  private async collectProblems(): Promise<void> {
    try {
      this.kept.push(...(await this.run<string[]>("return window.__problems || [];")));
    } catch {
      // no page yet
    }
  }

  readonly clock = {
    /** Moves the page's stopped clock on, running the timers that fall due. */
    runFor: (ms: number): Promise<void> =>
      this.run("if (!window.__clock) throw new Error('the page clock is not stopped'); window.__clock.runFor(arguments[0]);", ms),
  };

  readonly mouse = {
    move: (x: number, y: number): Promise<void> =>
      this.driver
        .actions()
        .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 })
        .perform(),
    down: (): Promise<void> => this.driver.actions().press(Button.LEFT).perform(),
    up: (): Promise<void> => this.driver.actions().release(Button.LEFT).perform(),
    click: async (x: number, y: number): Promise<void> => {
      try {
        await this.driver
          .actions()
          .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 })
          .press(Button.LEFT)
          .release(Button.LEFT)
          .perform();
      } catch (error) {
        const viewport = await this.run("return [visualViewport.width, visualViewport.height, outerWidth, outerHeight];");
        throw new Error(`a click at (${x}, ${y}) failed in a viewport ${JSON.stringify(viewport)}: ${String(error)}`);
      }
    },
  };

  readonly keyboard = {
    /** Presses a key or a chord such as "Control+End". */
    press: async (chord: string): Promise<void> => {
      const keys = chord.split("+").map(keyOf);
      let actions = this.driver.actions();
      for (const key of keys) actions = actions.keyDown(key);
      for (const key of [...keys].reverse()) actions = actions.keyUp(key);
      await actions.perform();
    },
    type: (text: string): Promise<void> => this.driver.actions().sendKeys(text).perform(),
  };
}
