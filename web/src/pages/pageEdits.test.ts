import { describe, expect, it } from 'vitest';
import { deleteRequest, insertBlankRequest, movedOrder, rotateRequest } from './pageEdits';
import { actedPages, clickPage, keepWithin, noSelection } from './pageSelection';

describe('page edits', () => {
  it.each([
    ['one page to the front', [2], 0, [3, 1, 2, 4, 5]],
    ['one page to the end', [0], 5, [2, 3, 4, 5, 1]],
    ['one page down past its neighbour', [1], 3, [1, 3, 2, 4, 5]],
    ['scattered pages together, in their order', [4, 0], 2, [2, 1, 5, 3, 4]],
    ['a run dropped inside itself stays', [1, 2], 2, null],
    ['a page dropped in its own place', [1], 1, null],
    ['a page dropped right after itself', [1], 2, null],
    ['nothing', [], 0, null],
    ['a page outside the document', [5], 0, null],
    ['a place outside the document', [0], 6, null],
  ])('moves %s', (_name, moved, before, order) => {
    expect(movedOrder(5, moved, before)).toEqual(order);
  });

  it('counts pages from 1 and refuses to delete every page', () => {
    expect(rotateRequest([2, 0, 2])).toEqual({ operation: 'rotate', pages: [1, 3], degrees: 90 });
    expect(rotateRequest([])).toBeNull();
    expect(deleteRequest([1], 3)).toEqual({ operation: 'delete', pages: [2] });
    expect(deleteRequest([0, 1, 2], 3)).toBeNull();
    expect(insertBlankRequest([0, 4], 1)).toEqual({ operation: 'insert_blank', afterPage: 5 });
    expect(insertBlankRequest([], 1)).toEqual({ operation: 'insert_blank', afterPage: 2 });
  });
});

describe('page selection', () => {
  const plain = { toggle: false, range: false };
  const toggle = { toggle: true, range: false };
  const range = { toggle: false, range: true };

  it('selects as desktop lists do', () => {
    let s = clickPage(noSelection, 3, plain);
    s = clickPage(s, 5, toggle);
    expect([...s.pages].sort()).toEqual([3, 5]);
    s = clickPage(s, 3, toggle);
    expect([...s.pages]).toEqual([5]);
    // The run starts at the page clicked last without Shift, and replaces the selection.
    s = clickPage(s, 5, range);
    expect([...s.pages].sort()).toEqual([3, 4, 5]);
    s = clickPage(s, 1, range);
    expect([...s.pages].sort()).toEqual([1, 2, 3]);
    expect([...clickPage(s, 1, plain).pages]).toEqual([1]);
  });

  it('drops pages past a shorter document and falls back to the page shown', () => {
    const s = clickPage(clickPage(noSelection, 1, plain), 4, range);
    const kept = keepWithin(s, 3);
    expect([...kept.pages].sort()).toEqual([1, 2]);
    expect(keepWithin(kept, 3)).toBe(kept);
    expect(actedPages(noSelection, 6)).toEqual([6]);
    expect(actedPages(kept, 6)).toEqual([1, 2]);
  });
});
