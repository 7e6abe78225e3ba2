// The stored form of a note's writing: a document tree as compact JSON, its
// plain text, plain-text content from older versions, and static markup for
// previews that do not run an editor.

export interface DocMark {
  type: string;
  attrs?: Record<string, unknown>;
}

export interface DocNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: DocNode[];
  marks?: DocMark[];
  text?: string;
}

const BLOCKS = new Set(["paragraph", "bulletList", "orderedList", "listItem", "taskList", "taskItem"]);

function children(node: DocNode): DocNode[] {
  return Array.isArray(node?.content) ? node.content : [];
}

/** One paragraph per line; an empty line is an empty paragraph. */
export function docFromLines(text: string): DocNode {
  return {
    type: "doc",
    content: text.split("\n").map((line) =>
      line === "" ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text: line }] },
    ),
  };
}

/**
 * The document of a note's `content`: none for blank content, the parsed
 * document for JSON of a doc, otherwise older plain text read line by line.
 */
export function parseContent(content: string | null | undefined): DocNode | null {
  if (typeof content !== "string" || content.trim() === "") return null;
  try {
    const parsed: unknown = JSON.parse(content);
    if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) && (parsed as DocNode).type === "doc") {
      return parsed as DocNode;
    }
  } catch {
    // not JSON: older plain text
  }
  return docFromLines(content);
}

/**
 * The text of a document: text as it stands, a line feed per hard break and
 * one before every block but the one at the very start.
 */
export function plainText(doc: DocNode | null | undefined): string {
  if (!doc) return "";
  const out: string[] = [];
  let first = true;
  const walk = (node: DocNode) => {
    if (node === null || typeof node !== "object") return;
    if (BLOCKS.has(node.type)) {
      if (!first) out.push("\n");
    }
    first = false;
    if (node.type === "text") {
      if (typeof node.text === "string") out.push(node.text);
    } else if (node.type === "hardBreak") {
      out.push("\n");
    }
    for (const child of children(node)) walk(child);
  };
  // The doc itself starts at the very start; its first child does too.
  for (const child of children(doc)) walk(child);
  return out.join("");
}

/** Whether a document holds nothing: no document, or only empty paragraphs. */
export function isEmptyDoc(doc: DocNode | null | undefined): boolean {
  if (!doc) return true;
  return children(doc).every((node) => node?.type === "paragraph" && children(node).length === 0);
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// Maps, not objects: a type such as "constructor" must not find anything.
const MARK_TAGS = new Map([
  ["bold", "strong"],
  ["italic", "em"],
  ["strike", "s"],
  ["underline", "u"],
]);
const NODE_TAGS = new Map([
  ["paragraph", "<p>"],
  ["bulletList", "<ul>"],
  ["orderedList", "<ol>"],
  ["listItem", "<li>"],
  ["taskList", '<ul data-type="taskList">'],
]);

function closing(open: string): string {
  return `</${open.slice(1).split(/[ >]/)[0]}>`;
}

function textHtml(node: DocNode): string {
  let html = escapeHtml(typeof node.text === "string" ? node.text : "");
  for (const mark of Array.isArray(node.marks) ? node.marks : []) {
    const tag = MARK_TAGS.get(mark?.type);
    if (tag) html = `<${tag}>${html}</${tag}>`;
  }
  return html;
}

function nodeHtml(node: DocNode): string {
  if (node === null || typeof node !== "object") return "";
  const inner = () => children(node).map(nodeHtml).join("");
  switch (node.type) {
    case "text":
      return textHtml(node);
    case "hardBreak":
      return "<br>";
    case "taskItem": {
      const checked = node.attrs?.checked === true;
      return (
        `<li data-checked="${checked}"><label><input type="checkbox" disabled${checked ? " checked" : ""}></label>` +
        `<div>${inner()}</div></li>`
      );
    }
    default: {
      const open = NODE_TAGS.get(node.type);
      return open ? `${open}${inner()}${closing(open)}` : inner();
    }
  }
}

/** Static markup of a document; everything taken from the document is escaped. */
export function contentHtml(doc: DocNode | null | undefined): string {
  return doc ? nodeHtml(doc) : "";
}
