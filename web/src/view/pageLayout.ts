// Where each page sits in the continuous column, and which page the user is looking at.

export const PAGE_GAP = 12; // CSS pixels between pages and above the first

export interface PageSlot {
  top: number;
  height: number;
}

// The slots of pages of the given heights, stacked with a gap above each.
export function stackPages(heights: readonly number[], gap = PAGE_GAP): PageSlot[] {
  const slots: PageSlot[] = [];
  let top = gap;
  for (const height of heights) {
    slots.push({ top, height });
    top += height + gap;
  }
  return slots;
}

// The page at a line a third of the way down the view (the page one is reading, even while the
// one above still shows its foot); in a gap, the page below it; 0 for no pages.
export function pageAtScroll(
  slots: readonly PageSlot[],
  scrollTop: number,
  viewHeight: number,
): number {
  if (slots.length === 0) return 0;
  const line = scrollTop + viewHeight / 3;
  let low = 0;
  let high = slots.length - 1;
  // The last page whose top is at or above the line.
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if ((slots[middle]?.top ?? Infinity) <= line) low = middle;
    else high = middle - 1;
  }
  const slot = slots[low];
  if (slot && line > slot.top + slot.height && low + 1 < slots.length) return low + 1;
  return low;
}

// The scroll position that shows a page's top just under the gap.
export function scrollTopOf(slots: readonly PageSlot[], index: number, gap = PAGE_GAP): number {
  if (slots.length === 0) return 0;
  const slot = slots[Math.min(Math.max(index, 0), slots.length - 1)];
  return slot ? Math.max(0, slot.top - gap) : 0;
}
