// The part of a note's writing that a card can show. A card clips its writing
// to the paper, so a long note is drawn only as far as the card could ever
// show it: the preview looks the same as the whole note would, at a fraction
// of the elements.
import type { DocNode } from "../editor/content";

/**
 * Lines a card's writing area can show: the tallest paper's writing area
 * (255 px, 85 % of a tall strip) over the shortest line of any pen and size
 * (about 16.6 px), with room to spare. Every paragraph and every line break
 * takes at least one line.
 */
export const PREVIEW_LINES = 24;
/**
 * Characters a card can show: its lines times what the widest writing area
 * (304 px) holds of glyphs at least 2 px wide, with room to spare.
 */
export const PREVIEW_CHARS = 4000;

const kids = (node: DocNode): DocNode[] => (Array.isArray(node?.content) ? node.content : []);

/** Cuts a text at `length` code units without splitting a surrogate pair. */
function cutText(text: string, length: number): string {
  if (text.length <= length) return text;
  const code = text.charCodeAt(length - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? length - 1 : length);
}

/** The start of the document, as far as PREVIEW_LINES lines and PREVIEW_CHARS characters reach. */
export function previewDoc(doc: DocNode | null): DocNode | null {
  if (!doc) return null;
  let lines = PREVIEW_LINES;
  let chars = PREVIEW_CHARS;
  const cut = (node: DocNode): DocNode | null => {
    if (node === null || typeof node !== "object") return node;
    if (chars <= 0) return null;
    if (node.type === "text") {
      const text = typeof node.text === "string" ? cutText(node.text, chars) : node.text;
      chars -= typeof text === "string" ? text.length : 0;
      return text === node.text ? node : { ...node, text };
    }
    if (node.type === "paragraph" || node.type === "hardBreak") {
      if (lines <= 0) return null;
      lines--;
    }
    const inner = kids(node);
    if (inner.length === 0) return node;
    const kept: DocNode[] = [];
    for (const child of inner) {
      const piece = cut(child);
      if (piece === null) break;
      kept.push(piece);
    }
    if (kept.length === 0) return null; // nothing of it left to show
    return kept.length === inner.length && kept.every((piece, i) => piece === inner[i]) ? node : { ...node, content: kept };
  };
  return cut(doc);
}
