import { describe, expect, it } from 'vitest';

import { drawOrder, slotRange } from './nearPages';
import { layoutColumn, pageAtScroll, pageLeft, pagesBetween, scrollTopOf } from './pageLayout';
import { anchorOf, scrollFor } from './scrollAnchor';

// Pages of the given heights, 100 pixels wide unless said, with gaps of 10.
function column(heights: number[], widths: number[] = []) {
  return layoutColumn(
    heights.length,
    (i) => ({ width: widths[i] ?? 100, height: heights[i] ?? 0 }),
    10,
  );
}

describe('the continuous column', () => {
  // Three pages of 100, 200 and 100 pixels: tops 10, 120, 330; 440 high in all.
  const layout = column([100, 200, 100], [100, 300, 100]);

  it('stacks pages with a gap above each and below the last, as wide as the widest', () => {
    expect([...layout.tops]).toEqual([10, 120, 330]);
    expect(layout.height).toBe(440);
    expect(layout.width).toBe(320);
    expect(pageLeft(layout, 0, 320)).toBe(110); // centred
    expect(pageLeft(layout, 1, 320)).toBe(10);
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
      expect(pageAtScroll(layout, top, 30), `scrollTop ${top}`).toBe(page);
    expect(pageAtScroll(column([]), 0, 30)).toBe(0);
  });

  it('finds the pages reaching into a stretch of it', () => {
    const cases: [number, number, [number, number] | null][] = [
      [0, 5, null], // above the first page
      [0, 11, [0, 0]],
      [110, 120, null], // the gap between two pages
      [109, 121, [0, 1]],
      [200, 1000, [1, 2]],
      [440, 500, null],
    ];
    for (const [top, bottom, pages] of cases)
      expect(pagesBetween(layout, top, bottom), `${top}-${bottom}`).toEqual(pages);
  });

  it('scrolls to a page with its top at the view top, clamping the index', () => {
    expect(scrollTopOf(layout, 1)).toBe(110);
    expect(scrollTopOf(layout, 0)).toBe(0);
    expect(scrollTopOf(layout, 9)).toBe(320);
    expect(scrollTopOf(column([]), 3)).toBe(0);
  });

  it('lays out twenty thousand pages in typed arrays', () => {
    const long = column(Array.from({ length: 20_000 }, () => 1000));
    expect(long.tops).toBeInstanceOf(Float64Array);
    expect(long.height).toBe(20_000 * 1010 + 10);
    expect(pagesBetween(long, 10_100_000, 10_101_500)).toEqual([10_000, 10_001]);
  });
});

describe('the pages drawn near the view', () => {
  // Twenty pages of 500 pixels (tops 10, 520, 1030, ...), a view of 600 pixels.
  const layout = column(Array.from({ length: 20 }, () => 500));

  it('draws the pages in view first, nearest the middle, then ahead of the scroll, then behind', () => {
    // The view (1200-1800) shows the foot of page 2 (1030-1530) and the head of page 3.
    const down = drawOrder(layout, { top: 1200, height: 600, direction: 1 });
    expect(down).toEqual([2, 3, 4, 5, 1]); // ahead to 2700, behind to 900
    const up = drawOrder(layout, { top: 1200, height: 600, direction: -1 });
    expect(up).toEqual([2, 3, 1, 0, 4]);
  });

  it('draws at least two pages ahead however tall they are, and stops at the ends', () => {
    const tall = column([100, 5000, 5000, 5000]);
    expect(drawOrder(tall, { top: 0, height: 600, direction: 1 })).toEqual([0, 1, 2]);
    expect(drawOrder(layout, { top: 9600, height: 600, direction: 1 })).toEqual([19, 18]);
    expect(drawOrder(layout, { top: 0, height: 0, direction: 1 })).toEqual([]);
  });

  it('keeps elements for the pages within a view of the view', () => {
    expect(slotRange(layout, 1200, 600)).toEqual([1, 4]);
    expect(slotRange(column([]), 0, 600)).toEqual([0, -1]);
  });
});

describe('keeping the view in place', () => {
  it('keeps the point under the middle of the view through a zoom', () => {
    // Pages 600 x 800 at 100 %, then 1200 x 1600 at 200 %; the view is 800 x 600.
    const at = (scale: number) => {
      const layout = column([800 * scale, 800 * scale], [600 * scale, 600 * scale]);
      return { layout, width: Math.max(800, layout.width) };
    };
    const before = at(1);
    const view = { top: 1000, left: 0, width: 800, height: 600 };
    const anchor = anchorOf(before, view);
    expect(anchor?.index).toBe(1);
    const after = at(2);
    const place = scrollFor(anchor!, after, 800, 600);
    // The same place of the same page is under the middle again.
    expect(anchorOf(after, { ...view, ...place })).toEqual(anchor);
    expect(place.left).toBeGreaterThan(0); // the zoomed page is wider than the view
  });

  it('keeps the page in view when an earlier page turns out taller', () => {
    const before = { layout: column([100, 100, 100]), width: 100 };
    const after = { layout: column([300, 100, 100]), width: 100 };
    const anchor = anchorOf(before, { top: 200, left: 0, width: 100, height: 60 });
    const place = scrollFor(anchor!, after, 100, 60);
    expect(place.top).toBe(400);
  });
});
