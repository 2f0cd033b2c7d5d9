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
import { useEffect, useMemo, useRef } from 'react';
import type { PdfRect } from '../bridge/pdfRect';
import type { OpenDocument, SearchHit, ShownPreview } from '../documents/types';
import { errorMessage } from '../errors/messages';
import type { DocumentView } from '../documents/documentView';
import type { PlacementRequest } from './placement';
import { pdfSourceKey, pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import { modelPageOf } from './pageInfo';
import { layoutColumn, pageLeft } from './pageLayout';
import type { TextUnit } from './pageModel';
import { PageSurface } from './PageSurface';
import { useDocumentView, useSizesVersion } from './useDocumentView';
import { useElementSize } from './useElementSize';
import { usePageFollowing } from './usePageFollowing';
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

  const { slots, settled, firstDrawn, follow } = usePageFollowing(scroller, {
    layout,
    columnWidth,
    scale,
    zoomMode: zoom.mode,
    view,
    ready,
    currentPage,
    viewSize,
    onCurrentPageChange: props.onCurrentPageChange,
  });

  const stateKey = `${doc.sessionId}\u0000${doc.revisionId}\u0000${preview?.previewId ?? ''}`;
  const models = usePageModels(stateKey, doc.sessionId, firstDrawn ? settled : NO_PAGES);

  const hitsByPage = useMemo(() => {
    const byPage = new Map<number, PdfRect[]>();
    // A page's boxes are taken as they are, and copied only where a page has several entries:
    // this runs on every update of a long search's highlights.
    for (const hit of props.highlights) {
      const had = byPage.get(hit.pageIndex);
      byPage.set(hit.pageIndex, had ? [...had, ...hit.rects] : hit.rects);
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
