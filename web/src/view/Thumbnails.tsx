// Small pictures of the pages in a column beside them; the current page is marked and a click goes
// to a page. Like the pages, only the pictures near the column's view exist as elements; they are
// drawn after every page the view wants, from the page's drawing when there is one.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { OpenDocument, ShownPreview } from '../documents/types';
import { pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import type { DocumentView } from './documentView';
import type { PageDrawer } from './pageDrawer';
import { layoutColumn, pagesBetween } from './pageLayout';
import { slotRange } from './nearPages';
import { useDocumentView, useDrawnPage, useSizesVersion } from './useDocumentView';

export interface ThumbnailsProps {
  doc: OpenDocument;
  preview: ShownPreview | null;
  currentPage: number;
  onSelect: (i: number) => void;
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
  onSelect: (i: number) => void;
}

const Thumbnail = memo(function Thumbnail(props: ItemProps) {
  const { drawer, index, current, pictureHeight, onSelect } = props;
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
      className={'Thumbnails-item' + (current ? ' Thumbnails-current' : '')}
      data-thumbnail-page={index + 1}
      aria-current={current ? 'page' : undefined}
      onClick={() => onSelect(index)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onSelect(index);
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

export function Thumbnails({ doc, preview, currentPage, onSelect }: ThumbnailsProps) {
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
          onSelect={onSelect}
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
      <div style={{ position: 'relative', height: layout.height + ITEM_GAP }}>{items}</div>
    </div>
  );
}
