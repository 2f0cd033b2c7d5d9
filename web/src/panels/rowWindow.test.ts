import { describe, expect, it } from 'vitest';
import { pageSpans, rowAt, rowCount, rowOfHit } from './pageRows';
import { ROW_OVERSCAN, rowWindow, scrollToShow } from './rowWindow';

describe('the rows drawn of a long list', () => {
  it.each([
    // scrollTop, view height, rows: first and last row drawn
    ['at the top', 0, 260, 5000, 0, 10 + ROW_OVERSCAN],
    ['scrolled part way into a row', 2613, 260, 5000, 100 - ROW_OVERSCAN, 111 + ROW_OVERSCAN],
    ['at the end', 26 * 4990, 260, 5000, 4990 - ROW_OVERSCAN, 5000],
    ['shorter than the view', 0, 260, 3, 0, 3],
    ['before the view is measured', 0, 0, 5000, 0, ROW_OVERSCAN],
    ['of no rows', 0, 260, 0, 0, 0],
    ['scrolled past rows that went (a shorter list)', 26 * 4000, 260, 30, 30, 30],
  ])('%s', (_, top, height, rows, first, last) => {
    expect(rowWindow(top, height, rows, 26)).toEqual({ first, last });
  });

  it('scroll only to bring a row not wholly in view to the middle of the view', () => {
    expect(scrollToShow(5, 0, 260, 26)).toBeNull();
    expect(scrollToShow(9, 0, 260, 26)).toBeNull();
    expect(scrollToShow(10, 26, 260, 26)).toBeNull();
    // Cut off at the bottom, above the view, far below it.
    expect(scrollToShow(10, 13, 260, 26)).toBe(260 - 117);
    expect(scrollToShow(2, 100, 260, 26)).toBe(0);
    expect(scrollToShow(4000, 0, 260, 26)).toBe(104000 - 117);
  });
});

describe('matches in page order read as rows', () => {
  const matches = [2, 2, 5, 9, 9, 9].map((pageIndex, i) => ({ pageIndex, id: `m${i}` }));
  const list = { matches, pages: pageSpans(matches) };

  it('group into pages where their matches start', () => {
    expect(list.pages).toEqual([
      { pageIndex: 2, first: 0, count: 2 },
      { pageIndex: 5, first: 2, count: 1 },
      { pageIndex: 9, first: 3, count: 3 },
    ]);
    expect(pageSpans([])).toEqual([]);
  });

  it('are a heading before each page and every match once, each found at its own row', () => {
    const rows = Array.from({ length: rowCount(list) }, (_, row) => rowAt(list, row));
    expect(rows.map((r) => (r?.kind === 'hit' ? r.match.id : `page ${r?.pageIndex}`))).toEqual([
      'page 2',
      'm0',
      'm1',
      'page 5',
      'm2',
      'page 9',
      'm3',
      'm4',
      'm5',
    ]);
    for (const [row, r] of rows.entries()) {
      if (r?.kind === 'hit') expect(rowOfHit(list, r.index)).toBe(row);
    }
    expect(rowAt(list, rows.length)).toBeNull();
  });
});
