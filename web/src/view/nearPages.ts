// Which pages near the view exist as elements, and which are drawn in what order: the pages in
// view first, nearest the view's middle first, then the pages ahead in the direction of scrolling,
// so that a page is drawn before it is reached, then a little behind.
import type { ColumnLayout } from './pageLayout';
import { pagesBetween } from './pageLayout';

// How far ahead of the view pages are drawn, in views, and at least how many pages.
export const AHEAD_VIEWS = 1.5;
export const AHEAD_PAGES = 2;
// How far behind the view pages are drawn, in views.
export const BEHIND_VIEWS = 0.5;
// How far beyond the view, in views, pages exist as elements (their drawings are kept apart).
export const SLOT_VIEWS = 1;

export interface ViewWindow {
  top: number; // the view's scroll position
  height: number; // the view's height
  // The direction of the last scroll: 1 down, -1 up.
  direction: 1 | -1;
}

function range(span: [number, number] | null): number[] {
  if (!span) return [];
  const pages: number[] = [];
  for (let i = span[0]; i <= span[1]; i += 1) pages.push(i);
  return pages;
}

// The pages to draw, most wanted first.
export function drawOrder(layout: ColumnLayout, view: ViewWindow): number[] {
  if (layout.count === 0 || !(view.height > 0)) return [];
  const bottom = view.top + view.height;
  const middle = view.top + view.height / 2;
  const visible = range(pagesBetween(layout, view.top, bottom));
  const distance = (i: number) =>
    Math.abs((layout.tops[i] ?? 0) + (layout.heights[i] ?? 0) / 2 - middle);
  visible.sort((a, b) => distance(a) - distance(b));

  const down = view.direction === 1;
  const reach = AHEAD_VIEWS * view.height;
  let ahead = down
    ? range(pagesBetween(layout, bottom, bottom + reach))
    : range(pagesBetween(layout, view.top - reach, view.top)).reverse();
  const edge = visible.length ? (down ? Math.max(...visible) : Math.min(...visible)) : -1;
  for (let k = 1; ahead.length < AHEAD_PAGES && edge >= 0; k += 1) {
    const next = down ? edge + k : edge - k;
    if (next < 0 || next >= layout.count) break;
    if (!ahead.includes(next)) ahead = [...ahead, next];
  }
  const back = BEHIND_VIEWS * view.height;
  const behind = down
    ? range(pagesBetween(layout, view.top - back, view.top)).reverse()
    : range(pagesBetween(layout, bottom, bottom + back));

  const order: number[] = [];
  for (const page of [...visible, ...ahead, ...behind]) if (!order.includes(page)) order.push(page);
  return order;
}

// The pages that exist as elements: those within SLOT_VIEWS views of the view.
export function slotRange(layout: ColumnLayout, top: number, height: number): [number, number] {
  const span = pagesBetween(
    layout,
    top - SLOT_VIEWS * height,
    top + height + SLOT_VIEWS * Math.max(height, 1),
  );
  return span ?? [0, -1];
}
