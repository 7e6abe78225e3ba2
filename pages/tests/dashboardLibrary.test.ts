// The library the dashboard holds: one walk derives every list, and a new
// answer keeps whatever did not change, down to the records and lists.
import { describe, expect, it } from "vitest";
import { deriveLibrary, keepUnchanged } from "../assets/dashboard/library";
import type { NoteListItem } from "../assets/records";
import { makeNote } from "./support/fakeProgram";

const item = (id: string, fields: Partial<NoteListItem> = {}): NoteListItem => ({
  ...makeNote({ id }),
  status: "here",
  location: "Desktop 1",
  ...fields,
});

describe("the library of the dashboard", () => {
  const library = [
    item("a", { hidden: true, status: "hidden", location: "Off the desktop" }),
    item("b", { boardId: "b1", status: "board", location: "📌 Ideas" }),
    item("c"),
    item("d", { boardId: "b1", hidden: true, status: "hidden", location: "Off the desktop" }),
    item("e", { boardId: "b1", status: "board", location: "📌 Ideas" }),
  ];

  it("finds each note by id, the hidden notes and each board's shown notes in one walk", () => {
    const derived = deriveLibrary(library);
    expect(derived.byId.get("e")).toBe(library[4]);
    expect(derived.hidden.map((n) => n.id)).toEqual(["a", "d"]);
    expect(derived.byBoard.get("b1")?.map((n) => n.id)).toEqual(["b", "e"]);
    expect(derived.groups.map((g) => [g.title, g.notes.map((n) => n.id)])).toEqual([
      ["On this desktop", ["c"]],
      ["On 📌 Ideas", ["b", "e"]],
      ["Off the desktop", ["a", "d"]],
    ]);
  });

  it("keeps every record, group and list a new answer did not change", () => {
    const before = deriveLibrary(library);
    const answer = library.map((note) => ({ ...note })); // every record parsed anew
    answer[2] = { ...answer[2], color: "sky" };
    const kept = keepUnchanged(library, answer);
    expect(kept.map((note, i) => note === library[i])).toEqual([true, true, false, true, true]);
    expect(kept[2].color).toBe("sky");
    const after = deriveLibrary(kept, before);
    expect(after.groups[0]).not.toBe(before.groups[0]); // the changed note's group
    expect(after.groups[1]).toBe(before.groups[1]);
    expect(after.groups[2]).toBe(before.groups[2]);
    expect(after.hidden).toBe(before.hidden);
    expect(after.byBoard.get("b1")).toBe(before.byBoard.get("b1"));
    // An answer equal to what is held is what is held, list and all.
    expect(keepUnchanged(kept, kept.map((note) => ({ ...note })))).toBe(kept);
    expect(deriveLibrary(kept, after).groups).toBe(after.groups);
  });

  it("tells a changed nested value, a new key and a note gone from the held ones", () => {
    const desktop = { display: ":0", uuid: "u1", index: 0, kind: "x11", label: "One" };
    const held = [item("a", { desktop }), item("b")];
    const moved = [{ ...held[0], desktop: { ...desktop, index: 1 } }, held[1]];
    expect(keepUnchanged(held, moved)[0]).toBe(moved[0]);
    const grown = [{ ...held[0], extra: 1 } as NoteListItem, held[1]];
    expect(keepUnchanged(held, grown)[0]).toBe(grown[0]);
    const fewer = keepUnchanged(held, [{ ...held[1] }]);
    expect(fewer).toHaveLength(1);
    expect(fewer[0]).toBe(held[1]);
  });
});
