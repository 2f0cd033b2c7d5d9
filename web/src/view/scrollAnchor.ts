// Keeping what the user looks at in place while the column changes under it (a zoom, a page whose
// size was read and differs from the guess): the point under the middle of the view is noted as a
// page and a place on it, in shares of its width and height, and the view is scrolled so that the
// same place of the same page is under the middle again.
import type { ColumnLayout } from './pageLayout';
import { pageAt, pageLeft } from './pageLayout';

export interface ShownColumn {
  layout: ColumnLayout;
  width: number; // the column's width as shown (at least the view's)
}

export interface ScrollView {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Anchor {
  index: number;
  across: number; // share of the page's width (outside 0..1 beside it)
  down: number; // share of its height
}

export function anchorOf(column: ShownColumn, view: ScrollView): Anchor | null {
  const { layout } = column;
  if (layout.count === 0) return null;
  const x = view.left + view.width / 2;
  const y = view.top + view.height / 2;
  const index = pageAt(layout, y);
  const width = layout.widths[index] ?? 0;
  const height = layout.heights[index] ?? 0;
  if (!(width > 0 && height > 0)) return null;
  return {
    index,
    across: (x - pageLeft(layout, index, column.width)) / width,
    down: (y - (layout.tops[index] ?? 0)) / height,
  };
}

// The scroll position that puts the anchor under the middle of a view of `width` x `height`.
export function scrollFor(
  anchor: Anchor,
  column: ShownColumn,
  width: number,
  height: number,
): { top: number; left: number } {
  const { layout } = column;
  const index = Math.min(anchor.index, layout.count - 1);
  const x = pageLeft(layout, index, column.width) + anchor.across * (layout.widths[index] ?? 0);
  const y = (layout.tops[index] ?? 0) + anchor.down * (layout.heights[index] ?? 0);
  return { top: Math.max(0, y - height / 2), left: Math.max(0, x - width / 2) };
}
