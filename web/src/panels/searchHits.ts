// The hits of one search as they arrive, batch after batch in page order: kept in list order and
// only ever added to, so that a long document's tens of thousands of hits are neither copied nor
// regrouped as each batch lands. The results list reads them as rows (a page's heading, then its
// hits) by position, which is what lets it draw only the rows in view.
import type { SearchHit } from '../documents/types';
import {
  groupByPage,
  toHighlights,
  type SearchBatchResult,
  type SearchMatch,
} from './searchResults';

// A page's hits: the page and where they stand in the list.
export interface PageSpan {
  pageIndex: number;
  first: number;
  count: number;
}

export interface SearchHits {
  // In list order: pages ascending, the engine's order within a page.
  readonly matches: SearchMatch[];
  readonly pages: PageSpan[];
  // The boxes of each page with a placed hit, for the page view.
  readonly highlights: SearchHit[];
  readonly failedPages: number[];
  readonly noTextPages: number[];
}

// One search as the panel follows it: the query, the hits so far (a list that grows; `version`
// changes whenever it did), how many pages it has searched, whether it is done, and the failure
// that stopped it.
export interface SearchRun {
  query: string;
  hits: SearchHits;
  version: number;
  searchedPages: number;
  done: boolean;
  error: unknown;
}

export function emptyHits(): SearchHits {
  return { matches: [], pages: [], highlights: [], failedPages: [], noTextPages: [] };
}

// Adds one batch's answer, whose pages all come after those already added.
export function addBatch(hits: SearchHits, batch: SearchBatchResult): void {
  for (const group of groupByPage(batch.matches)) {
    hits.pages.push({
      pageIndex: group.pageIndex,
      first: hits.matches.length,
      count: group.matches.length,
    });
    for (const match of group.matches) hits.matches.push(match);
  }
  for (const hit of toHighlights(batch.matches)) hits.highlights.push(hit);
  hits.failedPages.push(...batch.failedPages);
  hits.noTextPages.push(...batch.noTextPages);
}

export type SearchRow =
  | { kind: 'page'; pageIndex: number; count: number }
  | { kind: 'hit'; index: number; match: SearchMatch };

// Every page has a heading row before its hits.
export function rowCount(hits: SearchHits): number {
  return hits.pages.length + hits.matches.length;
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

// The row at `row` (0-based), or null past the end. A page's heading stands at its own position
// among the pages plus the hits before it.
export function rowAt(hits: SearchHits, row: number): SearchRow | null {
  const { pages, matches } = hits;
  const page = lastAtMost(pages.length, (i) => i + (pages[i]?.first ?? 0), row);
  const span = pages[page];
  if (!span || row >= rowCount(hits)) return null;
  if (row === page + span.first) {
    return { kind: 'page', pageIndex: span.pageIndex, count: span.count };
  }
  const index = row - page - 1;
  const match = matches[index];
  return match ? { kind: 'hit', index, match } : null;
}

// The row that shows hit `index`, or null when there is no such hit.
export function rowOfHit(hits: SearchHits, index: number): number | null {
  if (index < 0 || index >= hits.matches.length) return null;
  const page = lastAtMost(hits.pages.length, (i) => hits.pages[i]?.first ?? 0, index);
  return index + page + 1;
}
