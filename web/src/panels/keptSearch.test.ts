import { describe, expect, it } from 'vitest';
import { KeptSearches, resumedSearch, type KeptSearch } from './keptSearch';
import { emptyHits, type SearchRun } from './searchHits';

const run = (done: boolean): SearchRun => ({
  query: 'gnuplot',
  hits: emptyHits(),
  version: 3,
  searchedPages: done ? 12 : 4,
  done,
  error: null,
});

const kept = (change: Partial<KeptSearch> = {}): KeptSearch => ({
  query: 'gnuplot',
  run: run(true),
  current: 5,
  sessionId: 's1',
  revisionId: 'r1',
  ...change,
});

describe('a search panel shown again', () => {
  const doc = { sessionId: 's1', revisionId: 'r1' };

  it('starts empty when its tab kept nothing', () => {
    expect(resumedSearch(undefined, doc)).toEqual({
      query: '',
      run: null,
      current: null,
      searchAgain: false,
    });
  });

  it.each([
    ['the same revision, the search done', kept(), 5, false],
    ['a later revision', kept({ revisionId: 'r0' }), null, true],
    ['a search cut off when the panel went', kept({ run: run(false) }), null, true],
  ])('shows its query and results: %s', (_case, search, current, searchAgain) => {
    const resumed = resumedSearch(search, doc);
    expect(resumed).toEqual({ query: 'gnuplot', run: search.run, current, searchAgain });
  });

  it('keeps only the query of a document opened again (another session)', () => {
    expect(resumedSearch(kept({ sessionId: 's0' }), doc)).toEqual({
      query: 'gnuplot',
      run: null,
      current: null,
      searchAgain: false,
    });
  });
});

describe('the searches kept for the tabs', () => {
  it("holds each tab's last search until the tab is closed", () => {
    const searches = new KeptSearches();
    searches.keep('a', kept({ query: 'plot' }));
    searches.keep('b', kept({ query: 'splot' }));
    searches.keep('a', kept({ query: 'terminal' }));
    expect(searches.kept('a')?.query).toBe('terminal');
    searches.keepOnly(['b', 'c']);
    expect([searches.kept('a'), searches.kept('b')?.query]).toEqual([undefined, 'splot']);
  });
});
