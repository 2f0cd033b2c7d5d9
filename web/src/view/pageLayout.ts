// Where each page sits in the continuous column, which pages lie in a stretch of it, and which
// page the user is looking at. A layout holds a few numbers per page in typed arrays and is made
// again whenever the zoom or a page's size changes.

export const PAGE_GAP = 12; // CSS pixels between pages and above the first

export interface ColumnLayout {
  count: number;
  tops: Float64Array; // CSS pixels from the column's top
  heights: Float64Array;
  widths: Float64Array;
  // The column's whole height (the last page's foot and a gap below it) and its width: the widest
  // page with a gap at each side.
  height: number;
  width: number;
  gap: number;
}

// Stacks `count` pages of the sizes `sizeOf` gives (CSS pixels) with a gap above each and below
// the last.
export function layoutColumn(
  count: number,
  sizeOf: (index: number) => { width: number; height: number },
  gap = PAGE_GAP,
): ColumnLayout {
  const tops = new Float64Array(count);
  const heights = new Float64Array(count);
  const widths = new Float64Array(count);
  let top = gap;
  let widest = 0;
  for (let i = 0; i < count; i += 1) {
    const size = sizeOf(i);
    tops[i] = top;
    heights[i] = size.height;
    widths[i] = size.width;
    widest = Math.max(widest, size.width);
    top += size.height + gap;
  }
  return { count, tops, heights, widths, height: top, width: widest + 2 * gap, gap };
}

// The left edge of a page centred in a column `columnWidth` wide.
export function pageLeft(layout: ColumnLayout, index: number, columnWidth: number): number {
  return Math.max(layout.gap, (columnWidth - (layout.widths[index] ?? 0)) / 2);
}

// The last page whose top is at or above `y`; 0 when there are none.
function lastStartingAtOrAbove(layout: ColumnLayout, y: number): number {
  let low = 0;
  let high = layout.count - 1;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if ((layout.tops[middle] ?? Infinity) <= y) low = middle;
    else high = middle - 1;
  }
  return Math.max(0, low);
}

// The page at `y`: in a gap, the page below it; 0 for no pages.
export function pageAt(layout: ColumnLayout, y: number): number {
  if (layout.count === 0) return 0;
  const index = lastStartingAtOrAbove(layout, y);
  const foot = (layout.tops[index] ?? 0) + (layout.heights[index] ?? 0);
  return y > foot && index + 1 < layout.count ? index + 1 : index;
}

// The page at a line a third of the way down the view: the page one is reading, even while the
// one above still shows its foot.
export function pageAtScroll(layout: ColumnLayout, scrollTop: number, viewHeight: number): number {
  return pageAt(layout, scrollTop + viewHeight / 3);
}

// The first and last page that reach into [top, bottom); null when none does.
export function pagesBetween(
  layout: ColumnLayout,
  top: number,
  bottom: number,
): [number, number] | null {
  if (layout.count === 0 || bottom <= top) return null;
  let first = lastStartingAtOrAbove(layout, top);
  if ((layout.tops[first] ?? 0) + (layout.heights[first] ?? 0) <= top) first += 1;
  let last = lastStartingAtOrAbove(layout, bottom);
  if ((layout.tops[last] ?? 0) >= bottom) last -= 1;
  return first <= last ? [first, last] : null;
}

// The scroll position that shows a page's top just under the gap.
export function scrollTopOf(layout: ColumnLayout, index: number): number {
  if (layout.count === 0) return 0;
  const i = Math.min(Math.max(index, 0), layout.count - 1);
  return Math.max(0, (layout.tops[i] ?? 0) - layout.gap);
}
