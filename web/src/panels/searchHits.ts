// The hits of one search as they arrive, batch after batch in page order: kept in list order and
// only ever added to, so that a long document's tens of thousands of hits are neither copied nor
// regrouped as each batch lands. The results list reads them as rows (pageRows.ts), which is what
// lets it draw only the rows in view.
import type { SearchHit } from '../documents/types';
import type { PageSpan, PagedList } from './pageRows';
import {
  groupByPage,
  toHighlights,
  type SearchBatchResult,
  type SearchMatch,
} from './searchResults';

export interface SearchHits extends PagedList<SearchMatch> {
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
