// Which PDF the page view shows: a committed revision of a session, or a preview's candidate,
// each read by ranges through its own byte command; or another rendition of the document (a
// layer view, the document with annotations hidden), read whole.
import { invokeBytes } from '../bridge/bridge';
import type { OpenDocument, ShownPreview } from '../documents/types';
import type { DocumentView } from '../documents/documentView';

export type PdfSource =
  | {
      kind: 'revision';
      sessionId: string;
      revisionId: string;
      fileSize?: number;
    }
  | {
      kind: 'preview';
      sessionId: string;
      previewId: string;
      fileSize?: number;
    }
  | {
      kind: 'whole';
      key: string;
      read: () => Promise<ArrayBuffer>;
    };

// Reads the inclusive range [start, end].
export type RangeReader = (start: number, end: number) => Promise<Uint8Array>;

// The PDF the page view shows for a document: the rendition a panel shows, else the candidate
// while a preview is shown.
export function pdfSourceOf(
  doc: OpenDocument,
  preview: ShownPreview | null,
  view: DocumentView | null = null,
): PdfSource {
  if (view) return { kind: 'whole', key: view.key, read: view.read };
  if (preview) {
    return {
      kind: 'preview',
      sessionId: doc.sessionId,
      previewId: preview.previewId,
      fileSize: preview.fileSize,
    };
  }
  return {
    kind: 'revision',
    sessionId: doc.sessionId,
    revisionId: doc.revisionId,
    fileSize: doc.fileSize,
  };
}

// One key per distinct PDF: the same revision or candidate is opened once however many views
// show it.
export function pdfSourceKey(source: PdfSource): string {
  if (source.kind === 'whole') return `whole\u0000${source.key}`;
  return source.kind === 'revision'
    ? `revision\u0000${source.sessionId}\u0000${source.revisionId}`
    : `preview\u0000${source.sessionId}\u0000${source.previewId}`;
}

// Reads a source by ranges; a source read whole is read once, and its ranges cut from it.
export function rangeReaderOf(source: PdfSource): RangeReader {
  if (source.kind === 'whole') {
    let whole: Promise<Uint8Array> | null = null;
    return async (start, end) => {
      whole ??= source.read().then((bytes) => new Uint8Array(bytes));
      const bytes = await whole;
      return bytes.subarray(start, Math.min(end + 1, bytes.byteLength));
    };
  }
  return async (start, end) => {
    const bytes =
      source.kind === 'revision'
        ? await invokeBytes('editor_pdf_range', {
            sessionId: source.sessionId,
            artifactRevisionId: source.revisionId,
            start,
            end,
          })
        : await invokeBytes('editor_preview_pdf_range', {
            sessionId: source.sessionId,
            previewId: source.previewId,
            start,
            end,
          });
    return new Uint8Array(bytes);
  };
}
