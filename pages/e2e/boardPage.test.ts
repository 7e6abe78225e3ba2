// A board window's page in WebKitGTK against the program's dev host: its
// notes where the program keeps them, adding, moving and tying notes, the
// string's menu, folding and renaming. Time in the page stands still unless a
// test moves it.
import { Origin } from "selenium-webdriver";
import { describe, expect, it } from "vitest";
import { chooseFromMenus, webkitPages, type WebKitPage } from "./webkitKit";
import type { DevHost } from "./devHost";
import type { Board, Link, Note } from "../assets/records";

const kit = webkitPages();

async function newBoard(host: DevHost, name = "Trip"): Promise<Board> {
  return host.call<Board>("new_board", { name });
}

function pinNote(host: DevHost, board: Board, at: [number, number]): Promise<Note> {
  return host.call<Note>("new_note", { boardId: board.id, at, loose: false });
}

/** Opens the board's window page at the size of the window the program opened for it. */
async function openBoard(host: DevHost, board: Board): Promise<WebKitPage> {
  const opened = (await host.windows()).find((w) => w.label === `board-${board.id}`);
  if (!opened) throw new Error(`the program opened no window board-${board.id}`);
  const page = await kit.open(`board.html?id=${board.id}`, {
    size: { width: Math.round(opened.w), height: Math.round(opened.h) },
    fakeClock: true,
  });
  await page.locator(".board").waitFor();
  return page;
}

/** Waits until the program holds something that passes the check, and returns it. */
async function stored<T>(read: () => Promise<T>, check: (value: T) => boolean, what: string): Promise<T> {
  for (let attempt = 0; attempt < 200; attempt++) {
    const value = await read();
    if (check(value)) return value;
    await new Promise((ok) => setTimeout(ok, 25));
  }
  throw new Error(`${what} never came: ${JSON.stringify(await read())}`);
}

const notesOf = (board: Board) => () => kit.host.call<Note[]>("board_notes", { id: board.id });
const linksOf = (board: Board) => () => kit.host.call<Link[]>("board_links", { id: board.id });
const boardOf = (board: Board) => () => kit.host.call<Board>("get_board", { id: board.id });
const noteBox = (page: WebKitPage, note: Note) => page.locator(`.pinned[data-note="${note.id}"]`).boundingBox();

describe("a board", () => {
  it("shows its notes where the program places them, in board units times the zoom", async () => {
    let board = await newBoard(kit.host);
    await pinNote(kit.host, board, [200, 150]);
    await pinNote(kit.host, board, [450, 250]);
    // A proportional resize zooms everything on the board.
    board = await kit.host.call<Board>("resize_board", { id: board.id, w: board.w * 1.25, h: board.h * 1.25, proportional: true });
    expect(board.zoom).not.toBe(1);
    const page = await openBoard(kit.host, board);
    const notes = await notesOf(board)();
    expect(await page.locator(".pinned").count()).toBe(notes.length);
    for (const note of notes) {
      const box = (await noteBox(page, note))!;
      expect(box.x).toBeCloseTo(note.x * board.zoom, 0);
      expect(box.y).toBeCloseTo(note.y * board.zoom, 0);
      expect(box.width).toBeCloseTo(240 * note.scale * board.zoom, 0);
    }
    expect(await page.locator(".tag-name").innerText()).toBe("Trip");
    expect(await page.title()).toBe("Board");
    expect(await page.problems()).toEqual([]);
  });

  it("adds a note at the pointer on a double press and shows it", async () => {
    const board = await newBoard(kit.host);
    const page = await openBoard(kit.host, board);
    expect(await page.locator(".empty").innerText()).toBe("Double-click to add a note — or drag one here");
    await page.mouse.click(300, 260);
    await page.mouse.click(300, 260);
    await expect.poll(async () => (await page.invoked("new_note")).length).toBe(1);
    const asked = await page.invoked("new_note");
    expect(asked.map((call) => call.args)).toEqual([{ boardId: board.id, at: [300 / board.zoom, 260 / board.zoom], loose: false }]);
    const [made] = await stored(notesOf(board), (notes) => notes.length === 1, "the new note");
    await page.locator(`.pinned[data-note="${made.id}"]`).waitFor();
    expect(await page.locator(".empty").count()).toBe(0);
    expect(await page.problems()).toEqual([]);
  });

  it("moves a note dragged by its strip and saves its place once", async () => {
    const board = await newBoard(kit.host);
    const note = await pinNote(kit.host, board, [200, 200]);
    const page = await openBoard(kit.host, board);
    const before = (await noteBox(page, note))!;
    const grab = { x: before.x + 40, y: before.y + 10 };
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    await page.mouse.move(grab.x + 60, grab.y + 30);
    await page.mouse.move(grab.x + 120, grab.y + 60);
    await page.mouse.up();
    await expect.poll(async () => (await page.invoked("move_note_on_board")).length).toBe(1);
    const moves = await page.invoked("move_note_on_board");
    expect(moves[0].args).toEqual({ id: note.id, x: note.x + 120 / board.zoom, y: note.y + 60 / board.zoom });
    await stored(notesOf(board), (notes) => notes[0].x === note.x + 120 / board.zoom, "the note's new place");
    expect(await page.invoked("move_note_on_board")).toHaveLength(1);
    expect(await page.problems()).toEqual([]);
  });

  it("ties two notes in string mode, and its menu recolours and cuts the string", async () => {
    const board = await newBoard(kit.host);
    const a = await pinNote(kit.host, board, [150, 200]);
    const b = await pinNote(kit.host, board, [500, 200]);
    const page = await openBoard(kit.host, board);
    await page.locator('button[title="Tie notes together with string"]').click();
    await page.locator(`.pinned[data-note="${a.id}"] .catcher`).click();
    await page.locator(`.pinned[data-note="${b.id}"] .catcher`).click();
    const [tied] = await stored(linksOf(board), (links) => links.length === 1, "the string");
    expect([tied.a, tied.b, tied.color]).toEqual([a.id, b.id, "red"]);
    await expect.poll(async () => (await page.invoked("haptic")).length).toBe(1);
    const thread = page.locator(`.thread[data-link="${tied.id}"]`);
    await thread.waitFor();
    expect(await thread.getAttribute("stroke")).toBe("#C62828");
    await page.keyboard.press("Escape");
    expect(await page.locator(".catcher").count()).toBe(0);

    // A point on the string itself: its middle.
    const middle = () =>
      thread.evaluate((path) => {
        const line = path as unknown as SVGPathElement;
        const point = line.getPointAtLength(line.getTotalLength() / 2);
        const matrix = line.getScreenCTM()!;
        return { x: point.x * matrix.a + matrix.e, y: point.y * matrix.d + matrix.f };
      });
    await chooseFromMenus(page, "Blue yarn");
    let at = await middle();
    await page.mouse.click(at.x, at.y);
    await stored(linksOf(board), (links) => links[0]?.color === "blue", "the blue string");
    await expect.poll(() => thread.getAttribute("stroke")).toBe("#1E50A8");

    await chooseFromMenus(page, "Cut String");
    at = await middle();
    await page.mouse.click(at.x, at.y);
    await stored(linksOf(board), (links) => links.length === 0, "the cut");
    await expect.poll(() => page.locator(".thread").count()).toBe(0);
    expect(await page.problems()).toEqual([]);
  });

  it("folds into a strip from its tool and opens again from the strip", async () => {
    const board = await newBoard(kit.host);
    await pinNote(kit.host, board, [200, 200]);
    const page = await openBoard(kit.host, board);
    await page.locator('button[title="Collapse into a strip with just the name"]').click();
    expect(await page.locator(".board.folding").count()).toBe(1);
    await page.clock.runFor(200);
    await stored(boardOf(board), (b) => b.collapsed, "the folded board");
    await page.locator(".board.collapsed").waitFor({ state: "attached" });
    expect(await page.locator(".pinned").count()).toBe(0);
    await page.locator('button[title="Open the board"]').click();
    await stored(boardOf(board), (b) => !b.collapsed, "the open board");
    await page.locator(".pinned").waitFor({ state: "attached" });
    expect(await page.problems()).toEqual([]);
  });

  it("stores the trimmed name typed into its tag", async () => {
    const board = await newBoard(kit.host, "Trip");
    const page = await openBoard(kit.host, board);
    const box = (await page.locator(".tag-name").boundingBox())!;
    // Both clicks in one sequence, so a busy machine cannot stretch them past the double-click time.
    await page.driver
      .actions()
      .move({ x: Math.round(box.x + 10), y: Math.round(box.y + box.height / 2), origin: Origin.VIEWPORT, duration: 0 })
      .doubleClick()
      .perform();
    await page.locator(".tag-input").waitFor();
    await page.keyboard.press("Control+a");
    await page.keyboard.type("  Summer trip  ");
    await page.keyboard.press("Enter");
    await stored(boardOf(board), (b) => b.name === "Summer trip", "the new name");
    await expect.poll(() => page.locator(".tag-name").innerText()).toBe("Summer trip");
    expect(await page.problems()).toEqual([]);
  });

  it("leaves the words to the dragged note while it hovers, so one label shows, not two", async () => {
    const host = kit.host;
    const board = await newBoard(host, "Landing");
    const note = await host.call<Note>("new_note", { boardId: null, at: null, loose: true });
    const boardPage = await openBoard(host, board);
    await boardPage.eventsOpen();
    const boardWindow = await boardPage.currentWindow();
    const opened = (await host.windows()).find((w) => w.label === `note-${note.id}`)!;
    const noteWindow = await boardPage.openWindow();
    const notePage = await kit.open(opened.address, { size: { width: Math.round(opened.w), height: Math.round(opened.h) } });
    await notePage.locator(".ProseMirror").waitFor();
    await notePage.eventsOpen();

    // The texts saying "Let go…" that a window shows (drawn, with a size).
    const labels = (page: WebKitPage) =>
      page.evaluate(() =>
        [...document.querySelectorAll("body *")]
          .filter((el) => el.children.length === 0 && el.textContent!.startsWith("Let go"))
          .filter((el) => el.getBoundingClientRect().width > 0 && getComputedStyle(el).visibility === "visible")
          .map((el) => el.textContent),
      );
    await host.announce("board-hover", { boardId: board.id, noteId: note.id });
    await expect.poll(() => labels(notePage)).toEqual(["Let go to pin it"]);
    await notePage.useWindow(boardWindow);
    await expect.poll(() => boardPage.locator(".board").evaluate((el) => el.classList.contains("drop-target"))).toBe(true);
    // The board shows where the note will land: its ring inside the surface.
    expect(await boardPage.locator(".surface").evaluate((el) => getComputedStyle(el).boxShadow)).toContain("inset");
    expect(await labels(boardPage)).toEqual([]);
    expect(await boardPage.problems()).toEqual([]);
    await boardPage.useWindow(noteWindow);
    expect(await notePage.problems()).toEqual([]);
  });
});
