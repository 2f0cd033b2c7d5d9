// Small pictures of every page in a column beside the pages, drawn as they scroll into the
// column's view; the current page is marked and a click goes to a page.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { PDFDocumentProxy, RenderTask } from 'pdfjs-dist';
import type { OpenDocument, ShownPreview } from '../documents/types';
import { pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import { clearCanvas, isCancelledRender, renderPage } from './pageRender';
import { CSS_PER_POINT } from './zoom';

export interface ThumbnailsProps {
  doc: OpenDocument;
  preview: ShownPreview | null;
  currentPage: number;
  onSelect: (i: number) => void;
}

// Width of a thumbnail in CSS pixels; its height follows the page.
const THUMB_WIDTH = 112;

interface ThumbProps {
  pdf: PDFDocumentProxy;
  index: number;
  current: boolean;
  root: HTMLElement | null;
  onSelect: (i: number) => void;
}

function Thumbnail({ pdf, index, current, root, onSelect }: ThumbProps) {
  const box = useRef<HTMLDivElement | null>(null);
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const [near, setNear] = useState(false);
  const [height, setHeight] = useState(THUMB_WIDTH * 1.414);

  useEffect(() => {
    const target = box.current;
    if (!target) return;
    const io = new IntersectionObserver(
      (entries) => setNear(entries.some((e) => e.isIntersecting)),
      { root, rootMargin: '50% 0px' },
    );
    io.observe(target);
    return () => io.disconnect();
  }, [root]);

  useEffect(() => {
    const target = canvas.current;
    if (!target) return;
    if (!near) {
      clearCanvas(target);
      return;
    }
    let task: RenderTask | null = null;
    let live = true;
    pdf.getPage(index + 1).then(
      (page) => {
        if (!live) return;
        const natural = page.getViewport({ scale: 1 });
        const scale = THUMB_WIDTH / (natural.width * CSS_PER_POINT);
        setHeight((natural.height * THUMB_WIDTH) / natural.width);
        task = renderPage(page, target, scale);
        task.promise.catch((error: unknown) => {
          if (!isCancelledRender(error)) clearCanvas(target);
        });
      },
      () => {
        // A thumbnail that cannot be drawn stays blank.
      },
    );
    return () => {
      live = false;
      task?.cancel();
    };
  }, [pdf, index, near]);

  // Only the column scrolls to show the current page's picture; scrollIntoView would move every
  // scrolling ancestor, the workbench itself included.
  useEffect(() => {
    const item = box.current;
    if (!current || !item || !root) return;
    const top = item.offsetTop; // the column is the item's offset parent
    if (top < root.scrollTop) root.scrollTop = top;
    else if (top + item.offsetHeight > root.scrollTop + root.clientHeight) {
      root.scrollTop = top + item.offsetHeight - root.clientHeight;
    }
  }, [current, root]);

  return (
    <div
      ref={box}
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
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 4,
        margin: '0 auto',
        padding: 6,
      }}
    >
      <canvas
        ref={canvas}
        style={{
          display: 'block',
          width: THUMB_WIDTH,
          height,
          background: '#fff',
          boxShadow: current ? '0 0 0 2px #2f6fed' : '0 0 0 1px rgba(0, 0, 0, 0.15)',
        }}
      />
      <span style={{ fontSize: 12, color: current ? '#2f6fed' : '#555' }}>{index + 1}</span>
    </div>
  );
}

// The column is the items' offset parent, which the scrolling to the current page relies on.
const COLUMN_STYLE = {
  position: 'relative',
  height: '100%',
  overflowY: 'auto',
  display: 'flex',
  flexDirection: 'column',
  gap: 4,
  padding: '8px 0',
} as const;

export function Thumbnails({ doc, preview, currentPage, onSelect }: ThumbnailsProps) {
  const { doc: pdf } = usePdfDocument(pdfSourceOf(doc, preview));
  const [root, setRoot] = useState<HTMLElement | null>(null);
  const rootRef = useCallback((element: HTMLDivElement | null) => setRoot(element), []);
  const count = pdf?.numPages ?? 0;
  return (
    <div ref={rootRef} className="Thumbnails" aria-label="页面缩略图" style={COLUMN_STYLE}>
      {pdf &&
        root &&
        Array.from({ length: count }, (_, index) => (
          <Thumbnail
            key={index}
            pdf={pdf}
            index={index}
            current={index === currentPage}
            root={root}
            onSelect={onSelect}
          />
        ))}
    </div>
  );
}
