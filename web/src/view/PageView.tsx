// The document's pages in one continuous column: drawn lazily as they come near the view, zoomed
// to a scale or fitted, following and reporting the page being read, with search hits and the
// editable text units (and the in-place editor) over them. While a preview is set its candidate
// PDF is shown in place of the committed one.
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import type { OpenDocument, PdfRect, SearchHit, ShownPreview } from '../documents/types';
import { errorMessage } from '../errors/messages';
import { pdfSourceKey, pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import { PAGE_GAP, pageAtScroll, scrollTopOf, stackPages } from './pageLayout';
import type { TextUnit } from './pageModel';
import { PageSurface } from './PageSurface';
import { useElementSize } from './useElementSize';
import { useNearPages } from './useNearPages';
import { usePageInfos } from './usePageInfos';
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
  onPageCount?: (n: number) => void;
}

const NO_HITS: PdfRect[] = [];

const ROOT_STYLE = {
  position: 'relative',
  overflow: 'auto',
  width: '100%',
  height: '100%',
  outline: 'none',
} as const;

// At least as wide as the view, wider when a zoomed page is: the pages then scroll sideways.
const COLUMN_STYLE = {
  minWidth: '100%',
  width: 'max-content',
  paddingBottom: PAGE_GAP,
  display: 'flex',
  flexDirection: 'column',
} as const;

export function PageView(props: PageViewProps) {
  const { doc, preview, zoom, currentPage } = props;
  const source = pdfSourceOf(doc, preview);
  const sourceKey = pdfSourceKey(source);
  const { shownKey, doc: pdf, error } = usePdfDocument(source);
  const previewShown = preview !== null && pdf !== null && shownKey === sourceKey;
  const pageCount = pdf?.numPages ?? 0;

  const scroller = useRef<HTMLDivElement | null>(null);
  const viewSize = useElementSize(scroller);
  const { infoOf, record, version } = usePageInfos(pdf);
  const { near, register } = useNearPages(scroller);

  const shownPage = Math.min(currentPage, Math.max(0, pageCount - 1));
  const scale = fittedScale(zoom, infoOf(shownPage).shown, viewSize);
  const slots = useMemo(
    () =>
      stackPages(
        Array.from({ length: pageCount }, (_, i) => infoOf(i).shown.height * scale * CSS_PER_POINT),
      ),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- infoOf changes with version
    [pageCount, scale, version, pdf],
  );

  const onPageCount = props.onPageCount;
  useEffect(() => {
    if (pdf) onPageCount?.(pdf.numPages);
  }, [pdf, onPageCount]);

  // A fitted zoom tells the controls the scale it came to.
  const { onZoomChange } = props;
  useEffect(() => {
    if (zoom.mode !== 'custom' && Math.abs(zoom.scale - scale) > 0.001) {
      onZoomChange({ mode: zoom.mode, scale });
    }
  }, [zoom.mode, zoom.scale, scale, onZoomChange]);
  useZoomInput(scroller, scale, onZoomChange);

  // The page reported last, so that a page the parent sets is told apart from one it was told.
  const reported = useRef(currentPage);
  const onScroll = () => {
    const element = scroller.current;
    if (!element) return;
    const index = pageAtScroll(slots, element.scrollTop, element.clientHeight);
    if (index === reported.current) return;
    reported.current = index;
    props.onCurrentPageChange(index);
  };

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element || slots.length === 0 || currentPage === reported.current) return;
    reported.current = currentPage;
    element.scrollTop = scrollTopOf(slots, currentPage);
  }, [currentPage, slots]);

  // A new zoom keeps the same spot of the same page at the top of the view.
  const layout = useRef({ scale, slots });
  useLayoutEffect(() => {
    const before = layout.current;
    layout.current = { scale, slots };
    const element = scroller.current;
    if (!element || before.scale === scale) return;
    if (before.slots.length === 0 || slots.length === 0) return;
    const index = Math.min(pageAtScroll(before.slots, element.scrollTop, 0), slots.length - 1);
    const was = before.slots[index];
    const now = slots[index];
    if (!was || !now) return;
    element.scrollTop = now.top + (element.scrollTop - was.top) * (scale / before.scale);
  }, [scale, slots]);

  const stateKey = `${doc.sessionId}\u0000${doc.revisionId}\u0000${preview?.previewId ?? ''}`;
  const models = usePageModels(stateKey, doc.sessionId, near);

  const hitsByPage = useMemo(() => {
    const byPage = new Map<number, PdfRect[]>();
    for (const hit of props.highlights) {
      byPage.set(hit.pageIndex, [...(byPage.get(hit.pageIndex) ?? []), ...hit.rects]);
    }
    return byPage;
  }, [props.highlights]);

  const nearSet = new Set(near);
  return (
    <div
      ref={scroller}
      className="PageView"
      data-preview-shown={previewShown ? 'true' : 'false'}
      onScroll={onScroll}
      tabIndex={-1}
      style={ROOT_STYLE}
    >
      {pdf === null && (
        <div className="PageView-status" style={{ padding: 24, textAlign: 'center' }}>
          {error ? `无法显示此文档：${errorMessage(error)}` : '正在加载…'}
        </div>
      )}
      {pdf !== null && (
        <div className="PageView-column" style={COLUMN_STYLE}>
          {slots.map((_, index) => (
            <PageSurface
              key={index}
              pdf={pdf}
              index={index}
              near={nearSet.has(index)}
              scale={scale}
              info={infoOf(index)}
              model={models.get(index)}
              hits={hitsByPage.get(index) ?? NO_HITS}
              selectedUnitId={props.selectedUnitId}
              editingText={previewShown ? null : props.editingText}
              onInfo={record}
              onSelectUnit={props.onSelectUnit}
              onEditingTextChange={props.onEditingTextChange}
              registerElement={register}
            />
          ))}
        </div>
      )}
    </div>
  );
}
