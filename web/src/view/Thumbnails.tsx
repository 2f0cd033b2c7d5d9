// Small pictures of the pages in a column beside them; the current page is marked and a click goes
// to a page. Like the pages, only the pictures near the column's view exist as elements; they are
// drawn after every page the view wants, from the page's drawing when there is one. Where the page
// panel hosts the column, pages are also selected (Ctrl and Shift clicks) and dragged to a new
// place: the pointer pressed on a page and moved carries it, or the selection it belongs to, and
// a line shows where it goes.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import type { OpenDocument, ShownPreview } from '../documents/types';
import { pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import type { DocumentView } from './documentView';
import { layoutColumn, pagesBetween } from './pageLayout';
import { slotRange } from './nearPages';
import { ITEM_GAP, ITEM_PADDING, LABEL_HEIGHT, THUMB_WIDTH, ThumbnailItem } from './ThumbnailItem';
import { useDocumentView, useSizesVersion } from './useDocumentView';
import { useThumbnailDrag } from './useThumbnailDrag';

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

  const { drag, onPointerDown, endedDrag } = useThumbnailDrag(column, layout, selected, onMove);
  const onItemClick = useCallback(
    (index: number, event: ReactMouseEvent) => {
      if (endedDrag()) return;
      onPick?.(index, { toggle: event.ctrlKey || event.metaKey, range: event.shiftKey });
      onSelect(index);
    },
    [onPick, onSelect, endedDrag],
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
        <ThumbnailItem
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
