// Which PDF the page view shows: a committed revision of a session, or a preview's candidate.
// Each is read by ranges through its own byte command.
import { invokeBytes } from '../bridge/bridge';
import type { OpenDocument, ShownPreview } from '../documents/types';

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
    };

// Reads the inclusive range [start, end].
export type RangeReader = (start: number, end: number) => Promise<Uint8Array>;

// The PDF the page view shows for a document: the candidate while a preview is shown.
export function pdfSourceOf(doc: OpenDocument, preview: ShownPreview | null): PdfSource {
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
  return source.kind === 'revision'
    ? `revision\u0000${source.sessionId}\u0000${source.revisionId}`
    : `preview\u0000${source.sessionId}\u0000${source.previewId}`;
}

export function rangeReaderOf(source: PdfSource): RangeReader {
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
