// Follows the column's scroll position and keeps it where the reader is: which pages exist as
// elements, which are drawn in what order, which page is being read (reported as it changes),
// which pages are in view once scrolling has rested, and whether the first page is drawn at the
// zoom shown. A new layout keeps the point under the view's middle in place, and a page the
// parent asks for is scrolled to.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { DocumentView } from './documentView';
import { drawOrder, slotRange } from './nearPages';
import { pageAtScroll, pagesBetween, scrollTopOf, type ColumnLayout } from './pageLayout';
import { anchorOf, scrollFor, type ShownColumn } from './scrollAnchor';
import type { ZoomMode } from './zoom';

const NO_PAGES: number[] = [];

// The page models of the pages in view are asked for once scrolling has rested this long.
const SETTLE_MS = 150;

export interface ColumnShown {
  layout: ColumnLayout;
  columnWidth: number;
  scale: number;
  zoomMode: ZoomMode;
  view: DocumentView | null;
  ready: boolean;
  currentPage: number;
  // Changes when the scroller's own size does.
  viewSize: unknown;
  onCurrentPageChange: (i: number) => void;
}

export function usePageFollowing(
  scroller: { readonly current: HTMLDivElement | null },
  shownNow: ColumnShown,
) {
  const { layout, columnWidth, scale, zoomMode, view, ready, currentPage, viewSize } = shownNow;
  const onCurrentPageChange = shownNow.onCurrentPageChange;
  const [slots, setSlots] = useState<[number, number]>([0, -1]);
  const [settled, setSettled] = useState<number[]>(NO_PAGES);
  const [firstDrawn, setFirstDrawn] = useState(false);
  // The page reported last, so that a page the parent sets is told apart from one it was told.
  const reported = useRef(currentPage);
  const motion = useRef<{ top: number; direction: 1 | -1; settle: number }>({
    top: 0,
    direction: 1,
    settle: 0,
  });
  const latest = useRef({ layout, scale, view, ready, onPage: onCurrentPageChange });
  latest.current = { layout, scale, view, ready, onPage: onCurrentPageChange };

  // Follows the scroll position: which pages exist, which are drawn in what order, which page is
  // being read, and, once scrolling rests, which pages' models are wanted.
  const follow = useCallback(() => {
    const element = scroller.current;
    const { layout, scale, view, ready, onPage } = latest.current;
    if (!element || !view) return;
    const top = element.scrollTop;
    const height = element.clientHeight;
    const moved = motion.current;
    if (top !== moved.top) moved.direction = top > moved.top ? 1 : -1;
    moved.top = top;
    const next = slotRange(layout, top, height);
    setSlots((old) => (old[0] === next[0] && old[1] === next[1] ? old : next));
    if (ready)
      view.pages.want(drawOrder(layout, { top, height, direction: moved.direction }), scale);
    element.dataset.drawing = view.pages.idle() ? 'idle' : 'busy';
    if (layout.count > 0) {
      const index = pageAtScroll(layout, top, height);
      if (index !== reported.current) {
        reported.current = index;
        onPage(index);
      }
    }
    window.clearTimeout(moved.settle);
    moved.settle = window.setTimeout(() => {
      const span = pagesBetween(layout, top, top + height);
      const inView: number[] = [];
      if (span) for (let i = span[0]; i <= span[1]; i += 1) inView.push(i);
      setSettled((old) => (old.join() === inView.join() ? old : inView));
    }, SETTLE_MS);
  }, [scroller]);
  useEffect(() => () => window.clearTimeout(motion.current.settle), []);

  // The drawer's news: whether anything is still being drawn (read by tests and benchmarks), and
  // the first page drawn at the zoom shown, after which the page models are asked for.
  useEffect(() => {
    if (!view) return;
    return view.pages.subscribe((index) => {
      const element = scroller.current;
      if (element) element.dataset.drawing = view.pages.idle() ? 'idle' : 'busy';
      if (view.pages.drawingOf(index)?.key === latest.current.scale) setFirstDrawn(true);
    });
  }, [scroller, view]);
  // A view taken again from the cache (the same document state opened anew after an engine
  // restart) may hold its drawings already and tell of none: what it holds counts too.
  useEffect(() => {
    if (!view || firstDrawn) return;
    for (let index = 0; index < layout.count; index += 1) {
      if (view.pages.drawingOf(index)?.key === scale) {
        setFirstDrawn(true);
        return;
      }
    }
  }, [view, layout, scale, firstDrawn]);

  // A view at the very top stays there while page sizes are read and the window
  // is resized, but not through a zoom: zooming in on the first page keeps its middle in view
  // rather than its left edge.
  const shown = useRef<(ShownColumn & { scale: number; ready: boolean }) | null>(null);
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const before = shown.current;
    const now = { layout, width: columnWidth, scale, ready };
    shown.current = now;
    const width = element.clientWidth;
    const height = element.clientHeight;
    const zoomed =
      before?.ready === true && ready && before.scale !== scale && zoomMode === 'custom';
    const atTop = element.scrollTop === 0 && element.scrollLeft === 0;
    if (before && before.layout !== layout && (zoomed || !atTop)) {
      const anchor = anchorOf(before, {
        top: element.scrollTop,
        left: element.scrollLeft,
        width,
        height,
      });
      if (anchor) {
        const place = scrollFor(anchor, now, width, height);
        element.scrollTop = place.top;
        element.scrollLeft = place.left;
      }
    }
    if (layout.count > 0 && currentPage !== reported.current) {
      reported.current = currentPage;
      element.scrollTop = scrollTopOf(layout, currentPage);
    }
    follow();
  }, [scroller, layout, columnWidth, currentPage, viewSize, ready, scale, zoomMode, follow]);

  return { slots, settled, firstDrawn, follow };
}
