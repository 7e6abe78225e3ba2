import { describe, expect, it } from "vitest";
import { contentHtml, isEmptyDoc, parseContent, plainText, type DocNode } from "../assets/editor/content";

const p = (...content: DocNode[]): DocNode => (content.length ? { type: "paragraph", content } : { type: "paragraph" });
const t = (text: string, ...marks: string[]): DocNode =>
  marks.length ? { type: "text", marks: marks.map((type) => ({ type })), text } : { type: "text", text };
const doc = (...content: DocNode[]): DocNode => ({ type: "doc", content });
const task = (checked: boolean, ...content: DocNode[]): DocNode => ({ type: "taskItem", attrs: { checked }, content });
const tasks = (...items: DocNode[]): DocNode => ({ type: "taskList", content: items });
const item = (...content: DocNode[]): DocNode => ({ type: "listItem", content });
const bullets = (...items: DocNode[]): DocNode => ({ type: "bulletList", content: items });

describe("parseContent", () => {
  const stored = doc(p(t("Hi")), tasks(task(false, p(t("A")))));

  it.each([
    ["", null],
    ["   ", null],
    ["\n\t \n", null],
    [JSON.stringify(stored), stored],
    ["42", doc(p(t("42")))],
    ["one\n\nthree", doc(p(t("one")), p(), p(t("three")))],
    ["trailing\n", doc(p(t("trailing")), p())],
    ['{"type":"paragraph"}', doc(p(t('{"type":"paragraph"}')))],
    ["[1,2]", doc(p(t("[1,2]")))],
    ["null", doc(p(t("null")))],
    ['{"type":"doc"', doc(p(t('{"type":"doc"')))],
    ['"text"', doc(p(t('"text"')))],
  ])("reads %j", (content, expected) => {
    expect(parseContent(content)).toEqual(expected);
  });

  it("keeps an empty legacy line without a content key", () => {
    expect(parseContent("a\n\nb")!.content![1]).toStrictEqual({ type: "paragraph" });
  });
});

describe("plainText", () => {
  it.each([
    ["no document", null, ""],
    ["an empty document", doc(p()), ""],
    ["one paragraph", doc(p(t("Hello"))), "Hello"],
    ["a paragraph and a checklist", doc(p(t("Hi")), tasks(task(false, p(t("A"))), task(true, p(t("B"))))), "Hi\n\n\nA\n\nB"],
    ["a document that starts with a list", doc(bullets(item(p(t("A"))))), "\n\nA"],
    ["empty paragraphs", doc(p(), p(), p(t("x"))), "\n\nx"],
    ["a hard break", doc(p(t("a"), { type: "hardBreak" }, t("b"))), "a\nb"],
    ["marked text", doc(p(t("bold", "bold"), t(" plain"))), "bold plain"],
    ["a nested list", doc(bullets(item(p(t("A")), bullets(item(p(t("B"))))))), "\n\nA\n\n\nB"],
    ["two paragraphs", doc(p(t("a")), p(t("b"))), "a\nb"],
  ])("of %s", (_name, document, text) => {
    expect(plainText(document)).toBe(text);
  });
});

describe("isEmptyDoc", () => {
  it.each([
    ["no document", null, true],
    ["a doc without children", { type: "doc" }, true],
    ["one empty paragraph", doc(p()), true],
    ["two empty paragraphs", doc(p(), p()), true],
    ["a space", doc(p(t(" "))), false],
    ["a hard break", doc(p({ type: "hardBreak" })), false],
    ["an empty checklist item", doc(tasks(task(false, p()))), false],
    ["text after an empty paragraph", doc(p(), p(t("x"))), false],
  ])("%s is empty: %s", (_name, document, empty) => {
    expect(isEmptyDoc(document as DocNode | null)).toBe(empty);
  });
});

describe("contentHtml", () => {
  it.each([
    ["no document", null, ""],
    ["a paragraph", doc(p(t("Hi"))), "<p>Hi</p>"],
    ["an empty paragraph", doc(p()), "<p></p>"],
    ["bold then italic", doc(p(t("x", "bold", "italic"))), "<p><em><strong>x</strong></em></p>"],
    ["strike and underline", doc(p(t("x", "strike", "underline"))), "<p><u><s>x</s></u></p>"],
    ["an unknown mark", doc(p({ type: "text", marks: [{ type: "link", attrs: { href: "javascript:x" } }], text: "x" })), "<p>x</p>"],
    ["a hard break", doc(p(t("a"), { type: "hardBreak" }, t("b"))), "<p>a<br>b</p>"],
    ["a bullet list", doc(bullets(item(p(t("A"))))), "<ul><li><p>A</p></li></ul>"],
    [
      "an ordered list from 3",
      doc({ type: "orderedList", attrs: { start: 3, type: null }, content: [item(p(t("A")))] }),
      "<ol><li><p>A</p></li></ol>",
    ],
    [
      "a ticked and an open task",
      doc(tasks(task(true, p(t("done"))), task(false, p(t("todo"))))),
      '<ul data-type="taskList"><li data-checked="true"><label><input type="checkbox" disabled checked></label><div><p>done</p></div></li>' +
        '<li data-checked="false"><label><input type="checkbox" disabled></label><div><p>todo</p></div></li></ul>',
    ],
    ["an unknown node", doc({ type: "heading", attrs: { level: 1 }, content: [t("Title")] }), "Title"],
    ["escaped text", doc(p(t(`<b>"Tom" & 'Jerry'</b>`))), "<p>&lt;b&gt;&quot;Tom&quot; &amp; 'Jerry'&lt;/b&gt;</p>"],
    ["a task whose checked is not a boolean", doc(tasks(task("true" as never, p(t("x"))))), expect.stringContaining('data-checked="false"')],
  ])("of %s", (_name, document, html) => {
    expect(contentHtml(document)).toEqual(html);
  });

  it("lets nothing from a hostile document become markup", () => {
    const evil = `"><img src=x onerror=alert(1)><script>alert(2)</script>`;
    const hostile = {
      type: "doc",
      content: [
        { type: evil, content: [t(evil)] },
        { type: "paragraph", attrs: { onclick: evil }, content: [{ type: "text", marks: [{ type: evil }, { type: "bold" }], text: evil }] },
        { type: "taskList", content: [{ type: "taskItem", attrs: { checked: evil }, content: [p(t(evil))] }] },
        { type: "text", text: 42 },
        { type: "constructor", content: [{ type: "text", marks: [{ type: "toString" }, { type: "__proto__" }], text: "proto" }] },
        { type: "paragraph", content: "not an array" },
        null,
      ],
    } as unknown as DocNode;
    const html = contentHtml(hostile);
    const host = document.createElement("div");
    host.innerHTML = html;
    const tags = new Set([...host.querySelectorAll("*")].map((el) => el.tagName.toLowerCase()));
    expect([...tags].every((tag) => ["p", "strong", "ul", "li", "label", "input", "div"].includes(tag))).toBe(true);
    for (const el of host.querySelectorAll("*")) {
      for (const attr of el.getAttributeNames()) expect(["data-type", "data-checked", "type", "disabled", "checked"]).toContain(attr);
    }
    expect(host.textContent).toContain(evil);
    expect(html).not.toContain("native code");
  });
});
