// Opening a PDF source with pdf.js: the worker, CMaps and standard fonts come from the app's own
// files, script evaluation stays off (the page's security policy forbids it), embedded fonts are
// drawn from their glyph outlines rather than loaded as web fonts (WebKitGTK takes most of a
// second of the main thread for each batch of new web fonts, which made the first page of a
// document wait seconds; outlines draw as fast from then on), and the bytes come
// through the byte commands: a small file in one read, a large one by ranges as pages need them.
// The worker starts with the page (startPdfWorker), so that it is ready by the time the engine has
// opened the first document.
import { AnnotationMode, getDocument, GlobalWorkerOptions, PDFWorker } from 'pdfjs-dist';

import type { PDFDocumentLoadingTask, PDFDocumentProxy } from 'pdfjs-dist';
import { CommandError } from '../bridge/bridge';
import { isPastEndCode } from './byteLength';
import { createDocumentCache } from './documentCache';
import type { DocumentCache } from './documentCache';
import { readFirstBytes } from './firstBytes';
import { markOpening } from './openingMarks';
import { pdfSourceKey, rangeReaderOf } from './pdfSource';
import type { PdfSource } from './pdfSource';
import { CommandRangeTransport } from './rangeTransport';
import { RANGE_CHUNK_SIZE, WHOLE_FILE_LIMIT } from './rangePlan';

GlobalWorkerOptions.workerSrc = '/pdf.worker.min.mjs';

const COMMON_OPTIONS = {
  cMapUrl: '/cmaps/',
  cMapPacked: true,
  standardFontDataUrl: '/standard_fonts/',
  isEvalSupported: false,
  disableFontFace: true,
};

// A document let go by every view is destroyed after this long.
const GRACE_MS = 1500;

// One worker parses every document: a candidate shown for a moment does not start a worker of its
// own. Destroying a document leaves a worker it was given running.
let worker: PDFWorker | null = null;

// Starts the shared worker ahead of the first document; it parses pdf.js's worker code meanwhile.
export function startPdfWorker(): void {
  sharedWorker();
}

function sharedWorker(): PDFWorker {
  if (!worker || worker.destroyed) {
    // @ts-expect-error pdf.js declares `name` as null, where its documentation and code take text.
    worker = new PDFWorker({ name: 'wendle-pdf' });
  }
  return worker;
}

export interface OpenedPdf {
  doc: PDFDocumentProxy;
  // Settles with the error when a later range read failed; the document is then unusable.
  broken: Promise<unknown>;
}

function isPastEnd(error: unknown): boolean {
  return error instanceof CommandError && isPastEndCode(error.code);
}

export function openPdfSource(source: PdfSource): {
  promise: Promise<OpenedPdf>;
  destroy: () => void;
  broken: Promise<unknown>;
} {
  let task: PDFDocumentLoadingTask | null = null;
  let destroyed = false;
  let reportBroken: (error: unknown) => void = () => {
    // Replaced by the promise's own resolve at once.
  };
  const broken = new Promise<unknown>((resolve) => {
    reportBroken = resolve;
  });

  const promise = (async () => {
    if (source.kind === 'whole') {
      const data = new Uint8Array(await source.read());
      // eslint-disable-next-line @typescript-eslint/no-unnecessary-condition -- destroy() may run during the read
      if (destroyed) throw new Error('closed');
      task = getDocument({ ...COMMON_OPTIONS, worker: sharedWorker(), data });
      const doc = await task.promise;
      return { doc, broken };
    }
    const read = rangeReaderOf(source);
    const { length, initial, tail } = await readFirstBytes(source.fileSize, { read, isPastEnd });
    markOpening('first-bytes');
    // eslint-disable-next-line @typescript-eslint/no-unnecessary-condition -- destroy() may run during the reads
    if (destroyed) throw new Error('closed');
    const options = { ...COMMON_OPTIONS, worker: sharedWorker() };
    task =
      length <= WHOLE_FILE_LIMIT
        ? getDocument({ ...options, data: initial })
        : getDocument({
            ...options,
            range: new CommandRangeTransport(length, initial, read, reportBroken, tail),
            rangeChunkSize: RANGE_CHUNK_SIZE,
            // Pages are read as they are shown, never the whole file behind the user's back.
            disableAutoFetch: true,
            disableStream: true,
          });
    const doc = await task.promise;
    markOpening('pdf-ready');
    return { doc, broken };
  })();

  return {
    promise,
    broken,
    destroy() {
      destroyed = true;
      void task?.destroy();
    },
  };
}

let shared: DocumentCache<OpenedPdf> | null = null;

// The page's one registry of open PDFs, so that the pages and the thumbnails of a tab share one.
export function pdfDocuments(): DocumentCache<OpenedPdf> {
  shared ??= createDocumentCache<OpenedPdf>({
    schedule: (run, ms) => setTimeout(run, ms),
    cancel: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    graceMs: GRACE_MS,
  });
  return shared;
}

// Starts opening the PDF of `source` before any view asks for it, and has pdf.js prepare its first
// page: the reads, pdf.js's parse and the first page's fonts and glyph outlines then run in the
// worker while the page lays out the document's tab, which keeps the main thread busy meanwhile.
// The document is held until it has opened, then kept for the cache's grace: the view that shows
// it takes it from there. Failures are left to that view, which meets them again.
export function openPdfAhead(source: PdfSource): void {
  const held = pdfDocuments().acquire(pdfSourceKey(source), () => openPdfSource(source));
  held.promise.then(
    ({ doc }) => {
      held.release();
      // The operator list is the view's own drawing intent's; asking for it reads the page's
      // content and fonts, which the drawing then finds ready.
      doc
        .getPage(1)
        .then((page) => page.getOperatorList({ annotationMode: AnnotationMode.ENABLE }))
        .catch(() => undefined);
    },
    () => held.release(),
  );
}
