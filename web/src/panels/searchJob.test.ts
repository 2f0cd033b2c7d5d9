import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Outcome } from './callOutcome';
import type { SearchRun } from './searchHits';
import {
  SEARCH_CALLS_IN_FLIGHT,
  SEARCH_HIGHLIGHTS_EVERY,
  SEARCH_PUBLISH_MS,
  startSearchJob,
} from './searchJob';
import { searchBatches, type SearchBatchResult } from './searchResults';

// A search whose calls the test answers by hand: each batch's call waits until answered.
function scriptedSearch(pageCount: number) {
  const pending = new Map<number, (outcome: Outcome<SearchBatchResult>) => void>();
  const asked: number[] = [];
  const runs: SearchRun[] = [];
  const highlights: number[] = [];
  const job = startSearchJob({
    query: 'the',
    batches: searchBatches(pageCount),
    search: (pages) =>
      new Promise((resolve) => {
        asked.push(pages[0]!);
        pending.set(pages[0]!, resolve);
      }),
    onRun: (run) => runs.push({ ...run }),
    onHighlights: (hits) => highlights.push(hits.length),
  });
  // One hit on every page of the batch that starts at `first` (none with `noHits`).
  const answer = async (first: number, outcome?: Outcome<SearchBatchResult>, noHits = false) => {
    const pages = searchBatches(pageCount).find((batch) => batch[0] === first)!;
    const hits = (noHits ? [] : pages).map((page) => ({
      id: `m${page}`,
      pageIndex: page,
      before: '',
      text: 'the',
      after: '',
      rect: [0, 0, 1, 1] as [number, number, number, number],
    }));
    pending.get(first)!(
      outcome === undefined
        ? { ok: true, value: { matches: hits, failedPages: [], noTextPages: [] } }
        : outcome,
    );
    pending.delete(first);
    await vi.advanceTimersByTimeAsync(0);
  };
  return { job, asked, pending, runs, highlights, answer, last: () => runs[runs.length - 1]! };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('a search job', () => {
  it('keeps a few calls in flight and adds the answers in page order, whatever order they come in', async () => {
    const search = scriptedSearch(48); // six batches
    expect(search.asked).toEqual([0, 8, 16, 24].slice(0, SEARCH_CALLS_IN_FLIGHT));
    await search.answer(8);
    expect(search.asked).toHaveLength(SEARCH_CALLS_IN_FLIGHT + 1);
    expect(search.last().hits.matches).toHaveLength(0); // page 8 waits for pages 0 to 7
    await search.answer(0);
    expect(search.last().hits.matches.map((m) => m.pageIndex)).toEqual(
      Array.from({ length: 16 }, (_, i) => i),
    );
    for (const first of [24, 16, 40, 32]) await search.answer(first);
    const run = search.last();
    expect(run.done).toBe(true);
    expect(run.searchedPages).toBe(48);
    expect(run.hits.matches.map((m) => m.pageIndex)).toEqual(
      Array.from({ length: 48 }, (_, i) => i),
    );
    expect(run.hits.pages.map((p) => [p.pageIndex, p.first])).toEqual(
      Array.from({ length: 48 }, (_, i) => [i, i]),
    );
    expect(search.highlights[search.highlights.length - 1]).toBe(48);
  });

  it('shows the first hits at once and then publishes at most once in each interval', async () => {
    const search = scriptedSearch(80); // ten batches
    await search.answer(0);
    const afterFirst = search.runs.length;
    expect(search.last().hits.matches).toHaveLength(8);
    for (const first of [8, 16, 24, 32]) await search.answer(first);
    expect(search.runs).toHaveLength(afterFirst); // not yet: within the interval
    await vi.advanceTimersByTimeAsync(SEARCH_PUBLISH_MS);
    expect(search.runs).toHaveLength(afterFirst + 1);
    expect(search.last().hits.matches).toHaveLength(40);
    expect(search.last().done).toBe(false);
  });

  it('shows the first hits at once when the answers before them found none', async () => {
    const search = scriptedSearch(80);
    await search.answer(0, undefined, true);
    await search.answer(8, undefined, true);
    const beforeHits = search.runs.length;
    await search.answer(16);
    expect(search.runs).toHaveLength(beforeHits + 1);
    expect(search.last().hits.matches.map((m) => m.pageIndex)).toEqual(
      Array.from({ length: 8 }, (_, i) => 16 + i),
    );
    expect(search.highlights[search.highlights.length - 1]).toBe(8);
    await search.answer(24);
    expect(search.runs).toHaveLength(beforeHits + 1); // later hits wait for the interval again
  });

  it('gives the page view the boxes found only every few publications, and all of them at the end', async () => {
    const search = scriptedSearch(8 * (SEARCH_HIGHLIGHTS_EVERY + 2));
    await search.answer(0);
    expect(search.highlights).toEqual([8]); // the first hits at once
    for (let publication = 1; publication <= SEARCH_HIGHLIGHTS_EVERY; publication += 1) {
      await search.answer(8 * publication);
      await vi.advanceTimersByTimeAsync(SEARCH_PUBLISH_MS);
      expect(search.last().hits.matches).toHaveLength(8 * (publication + 1));
      const due = publication === SEARCH_HIGHLIGHTS_EVERY;
      expect(search.highlights).toEqual(due ? [8, 8 * (publication + 1)] : [8]);
    }
    await search.answer(8 * (SEARCH_HIGHLIGHTS_EVERY + 1));
    expect(search.last().done).toBe(true);
    expect(search.highlights[search.highlights.length - 1]).toBe(8 * (SEARCH_HIGHLIGHTS_EVERY + 2));
  });

  it('makes no further calls once stopped and drops the answers still on their way', async () => {
    const search = scriptedSearch(80);
    await search.answer(0);
    const published = search.runs.length;
    search.job.stop();
    for (const first of [8, 16, 24]) await search.answer(first);
    await vi.advanceTimersByTimeAsync(SEARCH_PUBLISH_MS * 2);
    expect(search.asked).toEqual([0, 8, 16, 24, 32]);
    expect(search.runs).toHaveLength(published);
  });

  it('ends with the failure and the hits found before it, and asks no more', async () => {
    const search = scriptedSearch(80);
    await search.answer(0);
    await search.answer(8, { ok: false, error: new Error('editor_search_failed') });
    const run = search.last();
    expect(run.done).toBe(true);
    expect(run.error).toEqual(new Error('editor_search_failed'));
    expect(run.hits.matches).toHaveLength(8);
    await search.answer(16);
    expect(search.asked).toEqual([0, 8, 16, 24, 32]);
    expect(search.last()).toEqual(run);
  });

  it('stops without finishing when an answer is dropped for a revision the document left', async () => {
    const search = scriptedSearch(80);
    await search.answer(0, null);
    await search.answer(8);
    expect(search.runs.every((run) => !run.done)).toBe(true);
    expect(search.asked).toEqual([0, 8, 16, 24]);
  });

  it('is done at once for a document without pages', () => {
    const search = scriptedSearch(0);
    expect(search.asked).toEqual([]);
    expect(search.last().done).toBe(true);
  });
});
