// The shared view of the PDF a component shows (documentView.ts), held while it shows it, and the
// parts of it a component re-renders for: the page-size table's changes and one page's drawing.
import { useCallback, useEffect, useRef, useSyncExternalStore } from 'react';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { documentViewOf, holdDocumentView } from './documentView';
import type { DocumentView } from './documentView';
import type { Drawing, PageDrawer } from './pageDrawer';
import type { PageSizes } from './pageSizes';

export function useDocumentView(pdf: PDFDocumentProxy | null): DocumentView | null {
  // The view shown before: a new document's view starts from it.
  const before = useRef<DocumentView | null>(null);
  const view = pdf ? documentViewOf(pdf, before.current) : null;
  useEffect(() => {
    if (!pdf || !view) return;
    before.current = view;
    return holdDocumentView(pdf);
  }, [pdf, view]);
  return view;
}

const NO_SIZES = () => () => undefined;

// The table's version, re-rendering the caller when a size changes.
export function useSizesVersion(sizes: PageSizes | null): number {
  const subscribe = useCallback(
    (changed: () => void) => (sizes ? sizes.subscribe(changed) : NO_SIZES()),
    [sizes],
  );
  return useSyncExternalStore(subscribe, () => sizes?.version ?? -1);
}

// A page's drawing and whether it failed, re-rendering the caller when either changes.
export function useDrawnPage(
  drawer: PageDrawer<HTMLCanvasElement>,
  index: number,
): { drawing: Drawing<HTMLCanvasElement> | null; failed: boolean } {
  const subscribe = useCallback(
    (changed: () => void) =>
      drawer.subscribe((page) => {
        if (page === index) changed();
      }),
    [drawer, index],
  );
  useSyncExternalStore(subscribe, () => drawer.stamp(index));
  return { drawing: drawer.drawingOf(index), failed: drawer.failed(index) };
}
