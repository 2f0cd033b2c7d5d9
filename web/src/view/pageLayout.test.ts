import { describe, expect, it } from 'vitest';

import { pageAtScroll, scrollTopOf, stackPages } from './pageLayout';

describe('the continuous column', () => {
  // Three pages of 100, 200 and 100 pixels with gaps of 10: tops 10, 120, 330.
  const slots = stackPages([100, 200, 100], 10);

  it('stacks pages with a gap above each', () => {
    expect(slots).toEqual([
      { top: 10, height: 100 },
      { top: 120, height: 200 },
      { top: 330, height: 100 },
    ]);
  });

  it('names the page under the line a third down the view', () => {
    const cases: [number, number][] = [
      // scroll top with a view of 30 pixels (line 10 below the top) -> page
      [0, 0],
      [99, 0],
      [101, 1], // the line is in the gap below page 1
      [115, 1],
      [309, 1],
      [400, 2],
      [5000, 2],
    ];
    for (const [top, page] of cases)
      expect(pageAtScroll(slots, top, 30), `scrollTop ${top}`).toBe(page);
    expect(pageAtScroll([], 0, 30)).toBe(0);
  });

  it('scrolls to a page with its top at the view top, clamping the index', () => {
    expect(scrollTopOf(slots, 1, 10)).toBe(110);
    expect(scrollTopOf(slots, 0, 10)).toBe(0);
    expect(scrollTopOf(slots, 9, 10)).toBe(320);
    expect(scrollTopOf([], 3, 10)).toBe(0);
  });
});
