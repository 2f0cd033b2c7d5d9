// The open pdf.js document of a source, for as long as the calling component shows it. When the
// source changes (a commit, a preview shown or dropped) the previous document stays shown until
// the new one has opened, so the pages do not blink empty in between.
import { useEffect, useRef, useState } from 'react';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { openPdfSource, pdfDocuments } from './pdfDocuments';
import { pdfSourceKey } from './pdfSource';
import type { PdfSource } from './pdfSource';

export interface PdfDocumentState {
  // The key of the document shown (the previous source's while the new one opens), or '' before
  // any has opened.
  shownKey: string;
  doc: PDFDocumentProxy | null;
  // The error of the source asked for, when it could not be opened or stopped reading.
  error: unknown;
}

const EMPTY: PdfDocumentState = {
  shownKey: '',
  doc: null,
  error: null,
};

export function usePdfDocument(source: PdfSource): PdfDocumentState {
  const key = pdfSourceKey(source);
  const [state, setState] = useState<PdfDocumentState>(EMPTY);
  // The hold on the document shown now, let go once another one is shown in its place.
  const shownHold = useRef<{ key: string; release: () => void } | null>(null);

  useEffect(() => {
    let live = true;
    const held = pdfDocuments().acquire(key, () => openPdfSource(source));
    const show = (next: PdfDocumentState) => {
      if (!live) return;
      if (shownHold.current && shownHold.current.key !== key) shownHold.current.release();
      shownHold.current = { key, release: held.release };
      setState(next);
    };
    held.promise.then(
      (opened) => {
        show({ shownKey: key, doc: opened.doc, error: null });
        void opened.broken.then((error) => show({ shownKey: '', doc: null, error }));
      },
      (error: unknown) => show({ shownKey: '', doc: null, error }),
    );
    return () => {
      live = false;
      if (shownHold.current?.key !== key) held.release();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key names the source: a new object for the same PDF is not a new document
  }, [key]);

  // The last hold goes when the component does.
  useEffect(
    () => () => {
      shownHold.current?.release();
      shownHold.current = null;
    },
    [],
  );

  return state;
}
