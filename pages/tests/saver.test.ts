import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NoteSaver } from "../assets/notepaper/saver";
import type { Note, NotePatch } from "../assets/records";
import { deferred, makeNote, settle, type Deferred } from "./support/fakeProgram";

interface Sent {
  patch: NotePatch;
  reply: Deferred<Note>;
}

function setup(stored = "") {
  const sent: Sent[] = [];
  const saved: Note[] = [];
  const errors: unknown[] = [];
  const saver = new NoteSaver(
    {
      send: (patch) => {
        const reply = deferred<Note>();
        sent.push({ patch, reply });
        return reply.promise;
      },
      onSaved: (note) => saved.push(note),
      onError: (error) => errors.push(error),
    },
    stored,
  );
  /** Answers the n-th call as the program would: the note with the patch applied. */
  const answer = async (n: number) => {
    sent[n].reply.resolve(makeNote({ ...(sent[n].patch as Partial<Note>) }));
    await settle();
  };
  const fail = async (n: number, text = "database is locked") => {
    sent[n].reply.reject(text);
    await settle();
  };
  return { saver, sent, saved, errors, answer, fail };
}

const doc = (text: string) => JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("saving a note's writing", () => {
  it("saves once, 350 ms after the last change, with the last text", () => {
    const { saver, sent } = setup();
    saver.edited(doc("a"), "a");
    vi.advanceTimersByTime(200);
    saver.edited(doc("ab"), "ab");
    vi.advanceTimersByTime(349);
    expect(sent).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(sent.map((s) => s.patch)).toEqual([{ content: doc("ab"), plain: "ab" }]);
    vi.advanceTimersByTime(5000);
    expect(sent).toHaveLength(1);
  });

  it("saves at least every 2 s while the typing never pauses", async () => {
    const { saver, sent, answer } = setup();
    let text = "";
    let answered = 0;
    // A key every 100 ms for 5 s: the 350 ms of quiet never come.
    for (let key = 0; key < 50; key++) {
      text += "x";
      saver.edited(doc(text), text);
      vi.advanceTimersByTime(100);
      while (answered < sent.length) await answer(answered++);
    }
    expect(sent.map((s) => s.patch.plain?.length)).toEqual([20, 40]);
    // Once the typing stops, the rest goes 350 ms after the last key, as always.
    vi.advanceTimersByTime(249);
    expect(sent).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(sent.map((s) => s.patch.plain?.length)).toEqual([20, 40, 50]);
    await answer(2);
    vi.advanceTimersByTime(5000);
    expect(sent).toHaveLength(3);
  });

  it("starts the 2 s wait afresh after a save, not at the first key ever typed", async () => {
    const { saver, sent, answer } = setup();
    saver.edited(doc("a"), "a");
    vi.advanceTimersByTime(1900);
    void saver.flush();
    await answer(0);
    saver.edited(doc("ab"), "ab");
    vi.advanceTimersByTime(300);
    expect(sent).toHaveLength(1);
    saver.edited(doc("abc"), "abc");
    vi.advanceTimersByTime(349);
    expect(sent).toHaveLength(1);
  });

  it.each([
    ["the text it was loaded with", [doc("stored")], 0],
    ["a change undone before the save", [doc("storedX"), doc("stored")], 0],
    ["a change", [doc("stored!")], 1],
  ])("sends nothing for %s", (_name, edits, saves) => {
    const { saver, sent } = setup(doc("stored"));
    for (const content of edits) saver.edited(content, "");
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(saves);
  });

  it("flushes at once and sends nothing more when the timer would have run", () => {
    const { saver, sent } = setup();
    saver.edited(doc("x"), "x");
    void saver.flush();
    expect(sent).toHaveLength(1);
    expect(saver.hasPending).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(1);
  });

  it("sends a newer save without waiting for the older one to come back", async () => {
    const { saver, sent, saved, answer } = setup();
    saver.edited(doc("old"), "old");
    vi.advanceTimersByTime(350);
    saver.edited(doc("new"), "new");
    vi.advanceTimersByTime(350);
    expect(sent.map((s) => s.patch.plain)).toEqual(["old", "new"]);
    expect(saver.busy).toBe(true);
    await answer(0);
    await answer(1);
    expect(saved.map((n) => n.plain)).toEqual(["old", "new"]);
    expect(saver.busy).toBe(false);
  });

  it("bounds what a crash loses by the time since the last save was sent, however slow the answers", () => {
    const { saver, sent } = setup();
    let text = "";
    // A key every 100 ms for 6.5 s, and the program never answers meanwhile.
    for (let key = 0; key < 65; key++) {
      text += "x";
      saver.edited(doc(text), text);
      vi.advanceTimersByTime(100);
    }
    expect(sent.map((s) => s.patch.plain?.length)).toEqual([20, 40, 60]);
  });

  it("sends a patch of other fields right behind the writing before it", async () => {
    const { saver, sent, answer } = setup();
    saver.edited(doc("text"), "text");
    const patched = saver.patch({ color: "mint" });
    expect(sent.map((s) => s.patch)).toEqual([{ content: doc("text"), plain: "text" }, { color: "mint" }]);
    await answer(0);
    await answer(1);
    await expect(patched).resolves.toMatchObject({ color: "mint" });
  });

  it("runs a command after the pending writing has been saved", async () => {
    const { saver, sent, answer } = setup();
    const order: string[] = [];
    saver.edited(doc("text"), "text");
    const done = saver.after(async () => order.push("hide_note"));
    await settle();
    expect(order).toEqual([]);
    expect(sent).toHaveLength(1);
    await answer(0);
    await done;
    expect(order).toEqual(["hide_note"]);
  });
});

describe("a save that fails", () => {
  it("is sent again, less and less often, until it is stored", async () => {
    const { saver, sent, errors, fail, answer } = setup(doc("stored"));
    saver.edited(doc("typed"), "typed");
    vi.advanceTimersByTime(350);
    const sendTimes: number[] = [Date.now()];
    for (let attempt = 0; attempt < 5; attempt++) {
      await fail(attempt);
      expect(saver.hasPending).toBe(true);
      const before = sent.length;
      for (let waited = 0; sent.length === before && waited < 20_000; waited += 50) vi.advanceTimersByTime(50);
      expect(sent).toHaveLength(before + 1);
      sendTimes.push(Date.now());
    }
    expect(errors).toHaveLength(5);
    expect(sent.every((s) => s.patch.plain === "typed")).toBe(true);
    // 500 ms, then twice as long each time, never more than 8 s.
    const waits = sendTimes.slice(1).map((t, i) => t - sendTimes[i]);
    expect(waits).toEqual([500, 1000, 2000, 4000, 8000]);
    await answer(5);
    expect(saver.busy).toBe(false);
    vi.advanceTimersByTime(60_000);
    expect(sent).toHaveLength(6);
  });

  it("waits the shortest time again after a save that landed", async () => {
    const { saver, sent, fail, answer } = setup();
    saver.edited(doc("a"), "a");
    void saver.flush();
    await fail(0);
    vi.advanceTimersByTime(500);
    await fail(1);
    vi.advanceTimersByTime(1000);
    await answer(2);
    saver.edited(doc("ab"), "ab");
    void saver.flush();
    await fail(3);
    vi.advanceTimersByTime(499);
    expect(sent).toHaveLength(4);
    vi.advanceTimersByTime(1);
    expect(sent.map((s) => s.patch.plain)).toEqual(["a", "a", "a", "ab", "ab"]);
  });

  it("goes out with whatever was typed since, so the newest writing wins", async () => {
    const { saver, sent, fail } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    await fail(0);
    saver.edited(doc("one two"), "one two");
    vi.advanceTimersByTime(350);
    expect(sent.map((s) => s.patch.plain)).toEqual(["one", "one two"]);
    // The retry of "one" is not sent on top: "one two" carries it.
    vi.advanceTimersByTime(10_000);
    expect(sent).toHaveLength(2);
  });

  it("counts a send that throws as a failed save, sent again like any other", async () => {
    const sent: NotePatch[] = [];
    const errors: unknown[] = [];
    const saver = new NoteSaver({
      send: (patch) => {
        sent.push(patch);
        if (sent.length === 1) throw new Error("no bridge yet");
        return Promise.resolve(makeNote({ ...(patch as Partial<Note>) }));
      },
      onSaved: () => {},
      onError: (error) => errors.push(error),
    });
    saver.edited(doc("typed"), "typed");
    await expect(saver.flush()).resolves.toBeUndefined();
    expect(errors).toEqual([new Error("no bridge yet")]);
    expect(saver.hasPending).toBe(true);
    vi.advanceTimersByTime(500);
    await settle();
    expect(sent.map((p) => p.plain)).toEqual(["typed", "typed"]);
    expect(saver.busy).toBe(false);
  });

  it("is not sent again when the note is gone", async () => {
    const sent: NotePatch[] = [];
    const saver = new NoteSaver({
      send: (patch) => {
        sent.push(patch);
        return Promise.reject("note n1 not found");
      },
      onSaved: () => {},
      isGone: (error) => error === "note n1 not found",
    });
    saver.edited(doc("typed"), "typed");
    await saver.flush();
    expect(saver.busy).toBe(false);
    saver.edited(doc("typed more"), "typed more");
    vi.advanceTimersByTime(60_000);
    await settle();
    expect(sent.map((p) => p.plain)).toEqual(["typed"]);
  });

  it("is sent again even when the user types the same text again", async () => {
    const { saver, sent, fail } = setup(doc("stored"));
    saver.edited(doc("typed"), "typed");
    void saver.flush();
    await fail(0);
    // The same document again (e.g. a mark toggled on and off): still unsaved.
    saver.edited(doc("typed"), "typed");
    vi.advanceTimersByTime(350);
    expect(sent.map((s) => s.patch.plain)).toEqual(["typed", "typed"]);
  });

  it("is dropped when the writing goes back to what is stored", async () => {
    const { saver, sent, fail } = setup(doc("stored"));
    saver.edited(doc("typed"), "typed");
    void saver.flush();
    await fail(0);
    saver.edited(doc("stored"), "stored");
    vi.advanceTimersByTime(60_000);
    expect(sent).toHaveLength(1);
    expect(saver.busy).toBe(false);
  });

  it("needs no second send when a newer save already carries the text", async () => {
    const { saver, sent, fail, answer } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    saver.edited(doc("one two"), "one two");
    void saver.flush();
    await fail(0);
    await answer(1);
    vi.advanceTimersByTime(60_000);
    expect(saver.hasPending).toBe(false);
    expect(sent.map((s) => s.patch.plain)).toEqual(["one", "one two"]);
  });

  it("sends the newer writing again when both saves fail", async () => {
    const { saver, sent, fail } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    saver.edited(doc("one two"), "one two");
    void saver.flush();
    await fail(0);
    await fail(1);
    vi.advanceTimersByTime(500);
    expect(sent.map((s) => s.patch.plain)).toEqual(["one", "one two", "one two"]);
  });

  it("does not stop the calls sent behind it", async () => {
    const { saver, sent, fail, answer } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    const patched = saver.patch({ ink: "red" });
    expect(sent[1].patch).toEqual({ ink: "red" });
    await fail(0);
    await answer(1);
    await expect(patched).resolves.toMatchObject({ ink: "red" });
  });
});

describe("closing", () => {
  it("sends the pending writing and takes no edits after", () => {
    const { saver, sent } = setup();
    saver.edited(doc("last words"), "last words");
    void saver.close();
    expect(sent.map((s) => s.patch.plain)).toEqual(["last words"]);
    saver.edited(doc("ghost"), "ghost");
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(1);
  });

  it("still sends a failed save again after it closed", async () => {
    const { saver, sent, fail, answer } = setup();
    saver.edited(doc("last words"), "last words");
    void saver.close();
    await fail(0);
    vi.advanceTimersByTime(500);
    expect(sent.map((s) => s.patch.plain)).toEqual(["last words", "last words"]);
    await answer(1);
    expect(saver.busy).toBe(false);
  });
});
