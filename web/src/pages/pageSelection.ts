// Which pages the page panel has selected, as desktop lists select: a click selects one page, a
// Ctrl (or Cmd) click adds or removes one, a Shift click selects the run from the last page
// clicked. Indexes are 0-based.

export interface PageSelection {
  pages: ReadonlySet<number>;
  // Where a Shift click's run starts: the page clicked last without Shift.
  anchor: number | null;
}

export const noSelection: PageSelection = { pages: new Set(), anchor: null };

export interface ClickKeys {
  toggle: boolean;
  range: boolean;
}

export function clickPage(selection: PageSelection, index: number, keys: ClickKeys): PageSelection {
  if (keys.range && selection.anchor !== null) {
    const [from, to] =
      selection.anchor <= index ? [selection.anchor, index] : [index, selection.anchor];
    const pages = new Set(keys.toggle ? selection.pages : []);
    for (let i = from; i <= to; i += 1) pages.add(i);
    return { pages, anchor: selection.anchor };
  }
  if (keys.toggle) {
    const pages = new Set(selection.pages);
    if (pages.has(index)) pages.delete(index);
    else pages.add(index);
    return { pages, anchor: index };
  }
  return { pages: new Set([index]), anchor: index };
}

// A selection kept for a document of `count` pages: pages past its end are dropped.
export function keepWithin(selection: PageSelection, count: number): PageSelection {
  if ([...selection.pages].every((i) => i < count) && (selection.anchor ?? 0) < count)
    return selection;
  const pages = new Set([...selection.pages].filter((i) => i < count));
  const anchor = selection.anchor !== null && selection.anchor < count ? selection.anchor : null;
  return { pages, anchor };
}

// The pages an edit acts on: the selection, else the page shown.
export function actedPages(selection: PageSelection, currentPage: number): number[] {
  return selection.pages.size > 0 ? [...selection.pages].sort((a, b) => a - b) : [currentPage];
}
