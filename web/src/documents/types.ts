import type { PdfRect } from '../bridge/pdfRect';
import type { ReplyReader } from '../bridge/replyReader';

// The shapes the workbench's parts share. Replies of the shell keep the keys it sends (camelCase,
// except the page model, which is snake_case); these types name only what the front end reads.

// One open document: a tab of the workspace.
export interface OpenDocument {
  // Stable while the tab lives: the file's path, or the session id of a document never saved.
  key: string;
  sessionId: string;
  // The artifact revision the document stands at; every edit and read names it.
  revisionId: string;
  fileName: string;
  // The file the document shows: the one it was opened from, or last saved to; none for a blank
  // document never saved.
  path: string | null;
  // A save goes straight to `path`: the document was saved to a file chosen in this session. A
  // file only opened is not written over unasked.
  savesInPlace: boolean;
  pageCount: number;
  canUndo: boolean;
  canRedo: boolean;
  // Committed edits not yet written to disk.
  dirty: boolean;
  // Bytes of the revision's PDF, as the open, blank-session, commit and undo/redo replies give it
  // ("fileSize"). The page view reads the PDF by ranges and needs its length; without it the
  // length is found by probing, which costs a few extra reads.
  fileSize?: number;
}

// A candidate shown in place of the committed PDF until it is committed or dropped.
export interface ShownPreview {
  previewId: string;
  // What made it: the commit command that turns it into a revision (a layer, annotation, object,
  // replacement or watermark candidate is committed as a text candidate is, the watermark's by its
  // own settings, not by the text editor).
  kind:
    | 'text'
    | 'replace'
    | 'delete'
    | 'unknown-unicode'
    | 'layer'
    | 'annotation'
    | 'object'
    | 'pages'
    | 'watermark'
    | 'watermark-removal';
  // Bytes of the candidate PDF, as the preview reply gives it ("fileSize"); see OpenDocument.
  fileSize?: number;
}

// What a commit, an undo or a redo answers: the new revision, whether undo and redo are possible
// and, where the reply says, the revision's pages and bytes.
export interface CommitReply {
  artifactRevisionId: string;
  canUndo: boolean;
  canRedo: boolean;
  pageCount?: number;
  fileSize?: number;
}

export interface SearchHit {
  pageIndex: number; // 0-based
  rects: PdfRect[];
}

// Calls a command on behalf of one document and reads its answer with `read`. Resolves undefined
// when the answer arrived for a session or revision the document has since left (the answer is
// dropped); rejects with the command's error, or its "…_response_invalid" code when the answer
// does not fit `read`, otherwise.
export type DocumentCaller = <T>(
  command: string,
  read: ReplyReader<T>,
  args: Record<string, unknown>,
) => Promise<T | undefined>;
