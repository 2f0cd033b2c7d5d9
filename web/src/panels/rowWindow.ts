// The rows of a long list of rows of one height that are drawn: those in view and a few beyond on
// either side, so that a scroll shows drawn rows before the next render; and where the list
// scrolls to bring a row into view.

// Rows drawn above and below the view.
export const ROW_OVERSCAN = 10;

// Rows `first` (inclusive) to `last` (exclusive) of `rows`.
export function rowWindow(
  scrollTop: number,
  viewHeight: number,
  rows: number,
  rowHeight: number,
): { first: number; last: number } {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - ROW_OVERSCAN);
  const last = Math.min(rows, Math.ceil((scrollTop + viewHeight) / rowHeight) + ROW_OVERSCAN);
  return { first: Math.min(first, last), last };
}

// The scroll position that shows `row` in the middle of the view, or null when the view already
// shows it whole.
export function scrollToShow(
  row: number,
  scrollTop: number,
  viewHeight: number,
  rowHeight: number,
): number | null {
  const rowTop = row * rowHeight;
  if (rowTop >= scrollTop && rowTop + rowHeight <= scrollTop + viewHeight) return null;
  return Math.max(0, rowTop - (viewHeight - rowHeight) / 2);
}
