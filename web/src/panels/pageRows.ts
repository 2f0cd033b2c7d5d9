// A list of matches in page order read as rows: a page's heading, then its matches. Rows are
// found by position (a heading stands at its own place among the pages plus the matches before
// it), so that a list of tens of thousands can be drawn a window of rows at a time and never
// walked whole to find one.

// A page's matches: the page and where they stand in the list.
export interface PageSpan {
  pageIndex: number;
  first: number;
  count: number;
}

export interface PagedList<M> {
  // In page order.
  readonly matches: readonly M[];
  readonly pages: readonly PageSpan[];
}

export type PageRow<M> =
  { kind: 'page'; pageIndex: number; count: number } | { kind: 'hit'; index: number; match: M };

// The pages of matches already in page order.
export function pageSpans(matches: readonly { pageIndex: number }[]): PageSpan[] {
  const pages: PageSpan[] = [];
  for (const [index, match] of matches.entries()) {
    const last = pages.at(-1);
    if (last?.pageIndex === match.pageIndex) last.count += 1;
    else pages.push({ pageIndex: match.pageIndex, first: index, count: 1 });
  }
  return pages;
}

// Every page has a heading row before its matches.
export function rowCount(list: PagedList<unknown>): number {
  return list.pages.length + list.matches.length;
}

// The last index below `count` whose key is at most `value` (keys ascend), or -1.
function lastAtMost(count: number, key: (i: number) => number, value: number): number {
  let low = 0;
  let high = count - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (key(middle) <= value) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

// The row at `row` (0-based), or null past the end.
export function rowAt<M>(list: PagedList<M>, row: number): PageRow<M> | null {
  const { pages, matches } = list;
  const page = lastAtMost(pages.length, (i) => i + (pages[i]?.first ?? 0), row);
  const span = pages[page];
  if (!span || row >= rowCount(list)) return null;
  if (row === page + span.first) {
    return { kind: 'page', pageIndex: span.pageIndex, count: span.count };
  }
  const index = row - page - 1;
  const match = matches[index];
  return match === undefined ? null : { kind: 'hit', index, match };
}

// The row that shows match `index`, or null when there is no such match.
export function rowOfHit(list: PagedList<unknown>, index: number): number | null {
  if (index < 0 || index >= list.matches.length) return null;
  const page = lastAtMost(list.pages.length, (i) => list.pages[i]?.first ?? 0, index);
  return index + page + 1;
}
