// Small pictures of the pages in a column beside them; the current page is marked and a click goes
// to a page. Like the pages, only the pictures near the column's view exist as elements; they are
// drawn after every page the view wants, from the page's drawing when there is one. Where the page
// panel hosts the column, pages are also selected (Ctrl and Shift clicks) and dragged to a new
// place: the pointer pressed on a page and moved carries it, or the selection it belongs to, and
// a line shows where it goes.
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import type { OpenDocument, ShownPreview } from '../documents/types';
import { pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import type { DocumentView } from './documentView';
import type { PageDrawer } from './pageDrawer';
import { layoutColumn, pageAt, pagesBetween, type ColumnLayout } from './pageLayout';
import { slotRange } from './nearPages';
import { useDocumentView, useDrawnPage, useSizesVersion } from './useDocumentView';

export interface ThumbnailsProps {
  doc: OpenDocument;
  preview: ShownPreview | null;
  currentPage: number;
  onSelect: (i: number) => void;
  // The page panel's selection, shown marked; a click with its keys reports to `onPick`.
  selected?: ReadonlySet<number>;
  onPick?: (i: number, keys: { toggle: boolean; range: boolean }) => void;
  // Pages dropped before the page at `before` (the page count: at the end); no dragging without.
  onMove?: (moved: number[], before: number) => void;
}

// How far the pointer moves before a press becomes a drag, in CSS pixels.
const DRAG_START = 6;
// Near the column's top or bottom edge a drag scrolls it, by this much per move.
const DRAG_EDGE = 28;
const DRAG_SCROLL = 14;

interface Drag {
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

// Width of a thumbnail in CSS pixels; its height follows the page.
const THUMB_WIDTH = 112;
// Around each picture, and the page number's line below it.
const ITEM_PADDING = 6;
const LABEL_HEIGHT = 20;
const ITEM_GAP = 4;

interface ItemProps {
  drawer: PageDrawer<HTMLCanvasElement>;
  index: number;
  top: number;
  pictureHeight: number;
  current: boolean;
  selected: boolean;
  dragged: boolean;
  onClick: (i: number, event: ReactMouseEvent) => void;
  onPointerDown?: (i: number, event: ReactPointerEvent) => void;
}

const Thumbnail = memo(function Thumbnail(props: ItemProps) {
  const { drawer, index, current, selected, pictureHeight, onClick } = props;
  const { drawing } = useDrawnPage(drawer, index);
  const host = useRef<HTMLDivElement | null>(null);
  const canvas = drawing?.canvas ?? null;
  useLayoutEffect(() => {
    const target = host.current;
    if (!target || !canvas) return;
    canvas.style.width = `${THUMB_WIDTH}px`;
    canvas.style.height = `${pictureHeight}px`;
    canvas.style.display = 'block';
    target.replaceChildren(canvas);
    return () => {
      if (canvas.parentElement === target) canvas.remove();
    };
  }, [canvas, pictureHeight]);

  return (
    <div
      role="button"
      tabIndex={0}
      className={
        'Thumbnails-item' +
        (current ? ' Thumbnails-current' : '') +
        (selected ? ' Thumbnails-selected' : '')
      }
      data-thumbnail-page={index + 1}
      data-selected={selected ? 'true' : undefined}
      aria-current={current ? 'page' : undefined}
      aria-pressed={props.onPointerDown ? selected : undefined}
      onClick={(event) => onClick(index, event)}
      onPointerDown={
        props.onPointerDown ? (event) => props.onPointerDown?.(index, event) : undefined
      }
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onClick(index, event as unknown as ReactMouseEvent);
        }
      }}
      style={{
        position: 'absolute',
        top: props.top,
        left: '50%',
        transform: 'translateX(-50%)',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 4,
        padding: ITEM_PADDING,
        borderRadius: 4,
        background: selected ? 'rgba(47, 111, 237, 0.16)' : undefined,
        opacity: props.dragged ? 0.45 : 1,
        touchAction: props.onPointerDown ? 'none' : undefined,
      }}
    >
      <div
        ref={host}
        style={{
          width: THUMB_WIDTH,
          height: pictureHeight,
          background: '#fff',
          boxShadow: current ? '0 0 0 2px #2f6fed' : '0 0 0 1px rgba(0, 0, 0, 0.15)',
        }}
      />
      <span style={{ fontSize: 12, lineHeight: '16px', color: current ? '#2f6fed' : '#555' }}>
        {index + 1}
      </span>
    </div>
  );
});

const COLUMN_STYLE = { position: 'relative', height: '100%', overflowY: 'auto' } as const;

export function Thumbnails(props: ThumbnailsProps) {
  const { doc, preview, currentPage, onSelect, selected, onPick, onMove } = props;
  const { doc: pdf } = usePdfDocument(pdfSourceOf(doc, preview));
  const view = useDocumentView(pdf);
  const sizes = view?.sizes ?? null;
  const sizesVersion = useSizesVersion(sizes);
  const count = sizes?.count ?? 0;
  const column = useRef<HTMLDivElement | null>(null);
  // The view whose pages have been drawn: its thumbnails may be drawn.
  const [drawnView, setDrawnView] = useState<DocumentView | null>(null);
  useEffect(() => {
    if (!view) return;
    let live = true;
    void view.pagesDrawn.then(() => {
      if (live) setDrawnView(view);
    });
    return () => {
      live = false;
    };
  }, [view]);
  const started = view !== null && drawnView === view;

  const pictureHeight = useCallback(
    (index: number) => {
      const size = sizes?.shownSize(index);
      return size && size.width > 0 ? (THUMB_WIDTH * size.height) / size.width : THUMB_WIDTH;
    },
    [sizes],
  );
  const layout = useMemo(
    () =>
      layoutColumn(
        count,
        (index) => ({
          width: THUMB_WIDTH,
          height: pictureHeight(index) + 2 * ITEM_PADDING + LABEL_HEIGHT,
        }),
        ITEM_GAP,
      ),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- sizesVersion names the table's content
    [count, pictureHeight, sizesVersion],
  );

  const [slots, setSlots] = useState<[number, number]>([0, -1]);
  const follow = useCallback(() => {
    const element = column.current;
    if (!element || !view) return;
    const top = element.scrollTop;
    const height = element.clientHeight;
    const next = slotRange(layout, top, height);
    setSlots((old) => (old[0] === next[0] && old[1] === next[1] ? old : next));
    const span = pagesBetween(layout, top, top + height);
    const wanted: number[] = [];
    if (span) for (let i = span[0]; i <= span[1]; i += 1) wanted.push(i);
    view.thumbnails.want(started ? wanted : [], THUMB_WIDTH);
  }, [layout, view, started]);

  // Only the column scrolls to show the current page's picture; scrollIntoView would move every
  // scrolling ancestor, the workbench itself included.
  useLayoutEffect(() => {
    const element = column.current;
    if (!element || layout.count === 0) return;
    const index = Math.min(currentPage, layout.count - 1);
    const top = (layout.tops[index] ?? 0) - ITEM_GAP;
    const bottom = (layout.tops[index] ?? 0) + (layout.heights[index] ?? 0) + ITEM_GAP;
    if (top < element.scrollTop) element.scrollTop = top;
    else if (bottom > element.scrollTop + element.clientHeight)
      element.scrollTop = bottom - element.clientHeight;
    follow();
  }, [currentPage, layout, follow]);

  // The column's height is known only once it is shown.
  useEffect(() => {
    const element = column.current;
    if (!element) return;
    const observer = new ResizeObserver(follow);
    observer.observe(element);
    return () => observer.disconnect();
  }, [follow]);

  // A press on a page: a drag once the pointer has moved far enough.
  const press = useRef<{ index: number; x: number; y: number; pointerId: number } | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  // The click that ends a drag is not a click on a page.
  const dropped = useRef(false);
  const latest = useRef({ layout, selected, onMove });
  latest.current = { layout, selected, onMove };

  const onPointerDown = useCallback((index: number, event: ReactPointerEvent) => {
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
        const moved = chosen?.has(start.index) ? [...chosen].sort((a, b) => a - b) : [start.index];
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
  }, []);

  const onItemClick = useCallback(
    (index: number, event: ReactMouseEvent) => {
      if (dropped.current) {
        dropped.current = false;
        return;
      }
      onPick?.(index, { toggle: event.ctrlKey || event.metaKey, range: event.shiftKey });
      onSelect(index);
    },
    [onPick, onSelect],
  );

  const draggedPages = useMemo(() => new Set(drag?.moved ?? []), [drag]);
  const dropLineTop =
    drag === null
      ? null
      : drag.before >= layout.count
        ? layout.height
        : (layout.tops[drag.before] ?? 0) - ITEM_GAP / 2;

  const items = [];
  if (view) {
    for (let index = slots[0]; index <= Math.min(slots[1], layout.count - 1); index += 1) {
      items.push(
        <Thumbnail
          key={index}
          drawer={view.thumbnails}
          index={index}
          top={layout.tops[index] ?? 0}
          pictureHeight={pictureHeight(index)}
          current={index === currentPage}
          selected={selected?.has(index) ?? false}
          dragged={draggedPages.has(index)}
          onClick={onItemClick}
          onPointerDown={onMove ? onPointerDown : undefined}
        />,
      );
    }
  }
  return (
    <div
      ref={column}
      className="Thumbnails"
      aria-label="页面缩略图"
      onScroll={follow}
      style={COLUMN_STYLE}
    >
      <div style={{ position: 'relative', height: layout.height + ITEM_GAP }}>
        {items}
        {dropLineTop !== null && (
          <div
            className="Thumbnails-drop"
            data-drop-before={drag ? drag.before + 1 : undefined}
            style={{
              position: 'absolute',
              left: 8,
              right: 8,
              top: Math.max(0, dropLineTop - 1),
              height: 3,
              borderRadius: 2,
              background: '#2f6fed',
              pointerEvents: 'none',
            }}
          />
        )}
      </div>
    </div>
  );
}
