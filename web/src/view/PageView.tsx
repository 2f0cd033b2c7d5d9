// The document's pages in one continuous column, zoomed to a scale or fitted, following and
// reporting the page being read, with search hits and the editable text units (and the in-place
// editor) over them. While a preview is set its candidate PDF is shown in place of the committed
// one.
//
// Page 1 is drawn as soon as pdf.js has read the document and the page's size; the column is laid
// out from the page-size table (documentView.ts), whose unread pages take the first page's size
// until they are read. Only the pages near the view exist as elements; their drawings come from
// the document view's drawer, which draws the pages in view first and then those ahead in the
// direction of scrolling, at the zoom shown, so that a page is drawn before it is reached. A zoom
// or a corrected page size keeps the point under the view's middle where it was.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { PdfRect } from '../bridge/pdfRect';
import type { OpenDocument, SearchHit, ShownPreview } from '../documents/types';
import { errorMessage } from '../errors/messages';
import type { DocumentView } from '../documents/documentView';
import type { PlacementRequest } from './placement';
import { pdfSourceKey, pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import { drawOrder, slotRange } from './nearPages';
import { modelPageOf } from './pageInfo';
import { layoutColumn, pageAtScroll, pageLeft, pagesBetween, scrollTopOf } from './pageLayout';
import type { TextUnit } from './pageModel';
import { PageSurface } from './PageSurface';
import { anchorOf, scrollFor } from './scrollAnchor';
import type { ShownColumn } from './scrollAnchor';
import { useDocumentView, useSizesVersion } from './useDocumentView';
import { useElementSize } from './useElementSize';
import { usePageModels } from './usePageModels';
import { useZoomInput } from './useZoomInput';
import { CSS_PER_POINT, fittedScale } from './zoom';
import type { Zoom } from './zoom';

export interface PageViewProps {
  doc: OpenDocument;
  preview: ShownPreview | null;
  highlights: SearchHit[];
  currentPage: number; // 0-based
  onCurrentPageChange: (i: number) => void;
  zoom: Zoom;
  onZoomChange: (z: Zoom) => void;
  selectedUnitId: string | null;
  onSelectUnit: (unit: TextUnit | null, pageIndex: number) => void;
  editingText: string | null;
  onEditingTextChange: (text: string) => void;
  // The editor's own undo and redo of its typing (Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z in it).
  onEditingStep: (step: 'undo' | 'redo') => void;
  onPageCount?: (n: number) => void;
  // A rendition a panel shows in place of the document (a layer view, annotations hidden).
  view?: DocumentView | null;
  // A panel asks the user for a place on a page.
  placement?: PlacementRequest | null;
}

const NO_HITS: PdfRect[] = [];
const NO_PAGES: number[] = [];

// The page models of the pages in view are asked for once scrolling has rested this long.
const SETTLE_MS = 150;

const ROOT_STYLE = {
  position: 'relative',
  overflow: 'auto',
  width: '100%',
  height: '100%',
  outline: 'none',
} as const;

export function PageView(props: PageViewProps) {
  const { doc, preview, zoom, currentPage } = props;
  const source = pdfSourceOf(doc, preview, props.view ?? null);
  const sourceKey = pdfSourceKey(source);
  const { shownKey, doc: pdf, error } = usePdfDocument(source);
  const previewShown = preview !== null && pdf !== null && shownKey === sourceKey;
  // The rendition a panel asked for is on screen (tests and panels wait for it).
  const viewShown = Boolean(props.view) && pdf !== null && shownKey === sourceKey;
  const view = useDocumentView(pdf);
  const sizes = view?.sizes ?? null;
  const sizesVersion = useSizesVersion(sizes);
  const pageCount = sizes?.count ?? 0;

  const scroller = useRef<HTMLDivElement | null>(null);
  const viewSize = useElementSize(scroller);

  // The first page's size decides a fitted zoom: it is read before anything is drawn.
  useEffect(() => {
    if (!pdf || !sizes || sizes.isRead(0) || sizes.count === 0) return;
    let live = true;
    pdf.getPage(1).then(
      (page) => {
        if (live) sizes.set(0, modelPageOf(page));
      },
      () => undefined, // the page's drawing reports the failure
    );
    return () => {
      live = false;
    };
  }, [pdf, sizes]);

  const shownPage = Math.min(currentPage, Math.max(0, pageCount - 1));
  const ready = sizes?.ready ?? false;
  const scale = fittedScale(zoom, sizes && ready ? sizes.shownSize(shownPage) : null, viewSize);
  const layout = useMemo(
    () =>
      layoutColumn(pageCount, (index) => {
        const size = sizes?.shownSize(index) ?? { width: 0, height: 0 };
        const css = scale * CSS_PER_POINT;
        return { width: size.width * css, height: size.height * css };
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- sizesVersion names the table's content
    [sizes, sizesVersion, scale, pageCount],
  );
  const columnWidth = Math.max(viewSize?.width ?? 0, layout.width);

  const onPageCount = props.onPageCount;
  useEffect(() => {
    if (pdf) onPageCount?.(pdf.numPages);
  }, [pdf, onPageCount]);

  // A fitted zoom tells the controls the scale it came to.
  const { onZoomChange } = props;
  useEffect(() => {
    if (ready && zoom.mode !== 'custom' && Math.abs(zoom.scale - scale) > 0.001) {
      onZoomChange({ mode: zoom.mode, scale });
    }
  }, [ready, zoom.mode, zoom.scale, scale, onZoomChange]);
  useZoomInput(scroller, scale, onZoomChange);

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
  const latest = useRef({ layout, scale, view, ready, onPage: props.onCurrentPageChange });
  latest.current = { layout, scale, view, ready, onPage: props.onCurrentPageChange };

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
  }, []);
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
  }, [view]);

  // A new layout keeps the point under the view's middle in place, and a page the parent asks for
  // is scrolled to. A view at the very top stays there while page sizes are read and the window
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
      before?.ready === true && ready && before.scale !== scale && zoom.mode === 'custom';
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
  }, [layout, columnWidth, currentPage, viewSize, ready, scale, zoom.mode, follow]);

  const stateKey = `${doc.sessionId}\u0000${doc.revisionId}\u0000${preview?.previewId ?? ''}`;
  const models = usePageModels(stateKey, doc.sessionId, firstDrawn ? settled : NO_PAGES);

  const hitsByPage = useMemo(() => {
    const byPage = new Map<number, PdfRect[]>();
    for (const hit of props.highlights) {
      byPage.set(hit.pageIndex, [...(byPage.get(hit.pageIndex) ?? []), ...hit.rects]);
    }
    return byPage;
  }, [props.highlights]);

  const surfaces = [];
  if (view && sizes) {
    for (let index = slots[0]; index <= Math.min(slots[1], layout.count - 1); index += 1) {
      surfaces.push(
        <PageSurface
          key={index}
          drawer={view.pages}
          index={index}
          scale={scale}
          left={pageLeft(layout, index, columnWidth)}
          top={layout.tops[index] ?? 0}
          width={layout.widths[index] ?? 0}
          height={layout.heights[index] ?? 0}
          sizes={sizes}
          sizesVersion={sizesVersion}
          model={models.get(index)}
          hits={hitsByPage.get(index) ?? NO_HITS}
          selectedUnitId={props.selectedUnitId}
          editingText={previewShown ? null : props.editingText}
          onSelectUnit={props.onSelectUnit}
          onEditingTextChange={props.onEditingTextChange}
          onEditingStep={props.onEditingStep}
          placement={props.placement ?? null}
        />,
      );
    }
  }

  return (
    <div
      ref={scroller}
      className="PageView"
      data-preview-shown={previewShown ? 'true' : 'false'}
      data-view-shown={viewShown ? (props.view?.key ?? '') : ''}
      onScroll={follow}
      tabIndex={-1}
      style={ROOT_STYLE}
    >
      {pdf === null && (
        <div className="PageView-status" style={{ padding: 24, textAlign: 'center' }}>
          {error ? `无法显示此文档：${errorMessage(error)}` : '正在加载…'}
        </div>
      )}
      {pdf !== null && (
        <div
          className="PageView-column"
          style={{ position: 'relative', width: columnWidth, height: layout.height }}
        >
          {surfaces}
        </div>
      )}
    </div>
  );
}
