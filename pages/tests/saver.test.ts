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

  it("sends one note's saves one at a time, in order, so the newest lands last", async () => {
    const { saver, sent, saved, answer } = setup();
    saver.edited(doc("old"), "old");
    vi.advanceTimersByTime(350);
    saver.edited(doc("new"), "new");
    vi.advanceTimersByTime(350);
    // The newer save waits for the older one to come back.
    expect(sent.map((s) => s.patch.plain)).toEqual(["old"]);
    expect(saver.busy).toBe(true);
    await answer(0);
    expect(sent.map((s) => s.patch.plain)).toEqual(["old", "new"]);
    await answer(1);
    expect(saved.map((n) => n.plain)).toEqual(["old", "new"]);
    expect(saver.busy).toBe(false);
  });

  it("sends a patch of other fields only after the writing before it has returned", async () => {
    const { saver, sent, answer } = setup();
    saver.edited(doc("text"), "text");
    const patched = saver.patch({ color: "mint" });
    expect(sent.map((s) => s.patch)).toEqual([{ content: doc("text"), plain: "text" }]);
    await answer(0);
    expect(sent[1].patch).toEqual({ color: "mint" });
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
  it("leaves the text unsaved, and the next flush sends it again", async () => {
    const { saver, sent, errors, fail, answer } = setup(doc("stored"));
    saver.edited(doc("typed"), "typed");
    vi.advanceTimersByTime(350);
    await fail(0);
    expect(errors).toEqual(["database is locked"]);
    expect(saver.hasPending).toBe(true);
    void saver.flush();
    expect(sent.map((s) => s.patch.plain)).toEqual(["typed", "typed"]);
    await answer(1);
    expect(saver.hasPending).toBe(false);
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

  it("needs no second send when a newer save already carries the text", async () => {
    const { saver, sent, fail, answer } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    saver.edited(doc("one two"), "one two");
    void saver.flush();
    await fail(0);
    await answer(1);
    expect(saver.hasPending).toBe(false);
    expect(sent.map((s) => s.patch.plain)).toEqual(["one", "one two"]);
  });

  it("keeps the newer writing when a change comes in while the failed save was out", async () => {
    const { saver, sent, fail } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    saver.edited(doc("one two"), "one two");
    await fail(0);
    void saver.flush();
    expect(sent.map((s) => s.patch.plain)).toEqual(["one", "one two"]);
  });

  it("does not stop the saves queued behind it", async () => {
    const { saver, sent, fail, answer } = setup();
    saver.edited(doc("one"), "one");
    void saver.flush();
    const patched = saver.patch({ ink: "red" });
    await fail(0);
    expect(sent[1].patch).toEqual({ ink: "red" });
    await answer(1);
    await expect(patched).resolves.toMatchObject({ ink: "red" });
  });
});

describe("closing", () => {
  it("sends the pending writing and schedules nothing after", () => {
    const { saver, sent } = setup();
    saver.edited(doc("last words"), "last words");
    void saver.close();
    expect(sent.map((s) => s.patch.plain)).toEqual(["last words"]);
    saver.edited(doc("ghost"), "ghost");
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(1);
  });
});
