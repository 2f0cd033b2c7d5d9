// Dragging pages in the thumbnail column: a press on a page becomes a drag once the pointer has
// moved far enough; it carries the page, or the selection the page belongs to, scrolls the column
// near its edges, and drops the pages where the line shows. The click that ends a drag is not a
// click on a page.
import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { pageAt, type ColumnLayout } from './pageLayout';

// How far the pointer moves before a press becomes a drag, in CSS pixels.
const DRAG_START = 6;
// Near the column's top or bottom edge a drag scrolls it, by this much per move.
const DRAG_EDGE = 28;
const DRAG_SCROLL = 14;

export interface Drag {
  moved: number[];
  before: number;
}

// Where pages dropped at `y` (in the column's content) go: before the page under it when in its
// upper half, else after it.
function dropPlace(layout: ColumnLayout, y: number): number {
  if (layout.count === 0) return 0;
  const index = pageAt(layout, y);
  const middle = (layout.tops[index] ?? 0) + (layout.heights[index] ?? 0) / 2;
  return y < middle ? index : index + 1;
}

export function useThumbnailDrag(
  column: { readonly current: HTMLDivElement | null },
  layout: ColumnLayout,
  selected: ReadonlySet<number> | undefined,
  onMove: ((moved: number[], before: number) => void) | undefined,
) {
  const press = useRef<{ index: number; x: number; y: number; pointerId: number } | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  // The click that ends a drag is not a click on a page.
  const dropped = useRef(false);
  const latest = useRef({ layout, selected, onMove });
  latest.current = { layout, selected, onMove };

  const onPointerDown = useCallback(
    (index: number, event: ReactPointerEvent) => {
      if (event.button !== 0 || !latest.current.onMove) return;
      press.current = { index, x: event.clientX, y: event.clientY, pointerId: event.pointerId };
      dropped.current = false;
      const placeAt = (clientY: number) => {
        const element = column.current;
        if (!element) return 0;
        const box = element.getBoundingClientRect();
        if (clientY < box.top + DRAG_EDGE) element.scrollTop -= DRAG_SCROLL;
        else if (clientY > box.bottom - DRAG_EDGE) element.scrollTop += DRAG_SCROLL;
        return dropPlace(latest.current.layout, clientY - box.top + element.scrollTop);
      };
      const move = (e: PointerEvent) => {
        const start = press.current;
        if (start?.pointerId !== e.pointerId) return;
        let current = dragRef.current;
        if (!current) {
          if (Math.hypot(e.clientX - start.x, e.clientY - start.y) < DRAG_START) return;
          const chosen = latest.current.selected;
          const moved = chosen?.has(start.index)
            ? [...chosen].sort((a, b) => a - b)
            : [start.index];
          current = { moved, before: start.index };
        }
        const next = { moved: current.moved, before: placeAt(e.clientY) };
        dragRef.current = next;
        setDrag(next);
      };
      const end = (e: PointerEvent) => {
        if (press.current && e.pointerId !== press.current.pointerId) return;
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', end);
        window.removeEventListener('pointercancel', end);
        const done = dragRef.current;
        press.current = null;
        dragRef.current = null;
        setDrag(null);
        if (done && e.type === 'pointerup') {
          dropped.current = true;
          latest.current.onMove?.(done.moved, done.before);
        }
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', end);
      window.addEventListener('pointercancel', end);
    },
    [column],
  );

  // Answers whether a click is the one that ended a drag, and forgets it.
  const endedDrag = useCallback(() => {
    if (!dropped.current) return false;
    dropped.current = false;
    return true;
  }, []);

  return { drag, onPointerDown, endedDrag };
}
