import { describe, expect, it } from 'vitest';
import { rowAt, rowCount, rowOfHit } from './pageRows';
import { addBatch, emptyHits } from './searchHits';
import type { SearchMatch } from './searchResults';

const hit = (id: string, pageIndex: number, placed = true): SearchMatch => ({
  id,
  pageIndex,
  before: '',
  text: 'x',
  after: '',
  rect: placed ? [0, 0, 1, 1] : null,
});

// Pages 2 (hits a, b), 5 (c, unplaced) and 9 (d), in two batches; the first answer lists page 5
// before page 2, as an engine may.
function threePages() {
  const hits = emptyHits();
  addBatch(hits, {
    matches: [hit('c', 5, false), hit('a', 2), hit('b', 2)],
    failedPages: [3],
    noTextPages: [],
  });
  addBatch(hits, { matches: [hit('d', 9)], failedPages: [], noTextPages: [8] });
  return hits;
}

describe('the hits of a search', () => {
  it('are kept in page order with each page where its hits start, and boxes only where placed', () => {
    const hits = threePages();
    expect(hits.matches.map((m) => m.id)).toEqual(['a', 'b', 'c', 'd']);
    expect(hits.pages).toEqual([
      { pageIndex: 2, first: 0, count: 2 },
      { pageIndex: 5, first: 2, count: 1 },
      { pageIndex: 9, first: 3, count: 1 },
    ]);
    expect(hits.highlights.map((h) => [h.pageIndex, h.rects.length])).toEqual([
      [2, 2],
      [9, 1],
    ]);
    expect([hits.failedPages, hits.noTextPages]).toEqual([[3], [8]]);
  });

  it.each([
    [0, { kind: 'page', pageIndex: 2, count: 2 }],
    [1, 'a'],
    [2, 'b'],
    [3, { kind: 'page', pageIndex: 5, count: 1 }],
    [4, 'c'],
    [5, { kind: 'page', pageIndex: 9, count: 1 }],
    [6, 'd'],
    [7, null],
    [-1, null],
  ] as const)('read as rows: row %i is %j', (row, expected) => {
    const hits = threePages();
    const read = rowAt(hits, row);
    if (typeof expected === 'string') {
      expect(read?.kind === 'hit' && read.match.id).toBe(expected);
      if (read?.kind === 'hit') expect(rowOfHit(hits, read.index)).toBe(row);
    } else {
      expect(read).toEqual(expected);
    }
  });

  it('have no rows before the first answer, and no row for a hit that is not there', () => {
    const hits = emptyHits();
    expect([rowCount(hits), rowAt(hits, 0), rowOfHit(hits, 0)]).toEqual([0, null, null]);
    expect(rowOfHit(threePages(), 4)).toBeNull();
    expect(rowCount(threePages())).toBe(7);
  });
});
