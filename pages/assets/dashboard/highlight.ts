// Marks a search text in rendered writing by splitting its text nodes, so
// nothing from the note is ever read back as markup.

/** Wraps every case-insensitive occurrence of `query` in the element's text in <mark>. */
export function markMatches(root: Element, query: string): number {
  if (query === "") return 0;
  const needle = query.toLowerCase();
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  let marked = 0;
  for (const text of texts) {
    let rest: Text = text;
    for (let at = rest.data.toLowerCase().indexOf(needle); at >= 0; at = rest.data.toLowerCase().indexOf(needle)) {
      const match = rest.splitText(at);
      rest = match.splitText(needle.length);
      const mark = root.ownerDocument.createElement("mark");
      match.replaceWith(mark);
      mark.append(match);
      marked++;
    }
  }
  return marked;
}
