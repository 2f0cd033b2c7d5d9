// Turning the shell's answers into the workspace's documents.
import {
  readId,
  readIndex,
  readNumber,
  readRecord,
  readText,
  type ReplyReader,
} from '../../bridge/replyReader';
import type { CommitReply, OpenDocument } from '../../documents/types';
import { errorCode } from '../../errors/errorCode';
import { baseName } from '../../shared/baseName';

// A file as the shell read it when a document was opened from it ("openedFile"): its content's
// SHA-256, its size and when it was last modified (milliseconds since the epoch).
export interface OpenedFile {
  sha256: string;
  size: number;
  modifiedAt: number;
}

export function readOpenedFile(value: unknown): OpenedFile | null {
  const r = readRecord(value);
  const sha256 = readId(r?.sha256);
  const size = readIndex(r?.size);
  const modifiedAt = readNumber(r?.modifiedAt);
  if (sha256 === null || !/^[0-9a-f]{64}$/.test(sha256)) return null;
  if (size === null || modifiedAt === null) return null;
  return { sha256, size, modifiedAt };
}

// The `EditorSession` of document_open_session and editor_create_blank_session.
export interface EditorSession {
  sessionId: string;
  documentId: string;
  artifactRevisionId: string;
  pageCount: number;
  fileSize: number;
  // The file the session was opened from; none for a blank document, or a file the shell could
  // not read.
  openedFile?: OpenedFile | null;
}

export const readEditorSession: ReplyReader<EditorSession> = (reply) => {
  const r = readRecord(reply);
  const sessionId = readId(r?.sessionId);
  const artifactRevisionId = readId(r?.artifactRevisionId);
  const pageCount = readIndex(r?.pageCount);
  const fileSize = readIndex(r?.fileSize);
  if (!r || sessionId === null || artifactRevisionId === null) return undefined;
  if (pageCount === null || fileSize === null) return undefined;
  return {
    sessionId,
    documentId: readText(r.documentId) ?? '',
    artifactRevisionId,
    pageCount,
    fileSize,
    openedFile: readOpenedFile(r.openedFile),
  };
};

// The file a queued request names: its name, and its path where the shell could give it.
export interface QueuedFile {
  fileName: string;
  path: string | null;
}

// A queued file's drafts are kept under its path (under its name where the path is unknown),
// so that two files of one name keep theirs apart, and its content as it was opened: revision
// ids start again with every engine, and a draft of an earlier run is offered only on the content
// it was made on. A blank document's are kept under its first session. The opened file is where
// the document comes from, not where it saves to: its first save asks where, proposing the file
// itself.
function contentMark(session: EditorSession): string {
  return session.openedFile ? `sha256:${session.openedFile.sha256}` : 'unread';
}

export function documentKey(session: EditorSession, file: QueuedFile | null): string {
  if (file === null) return `blank:${session.sessionId}`;
  return `file:${file.path ?? file.fileName}#${contentMark(session)}`;
}

// The key of a file's document opened again from the file as `session` found it.
export function reopenedKey(key: string, session: EditorSession): string {
  const mark = key.lastIndexOf('#');
  if (!key.startsWith('file:') || mark < 0) return key;
  return `${key.slice(0, mark)}#${contentMark(session)}`;
}

export function documentFromSession(session: EditorSession, file: QueuedFile | null): OpenDocument {
  return {
    key: documentKey(session, file),
    sessionId: session.sessionId,
    revisionId: session.artifactRevisionId,
    fileName: file?.fileName ?? '未命名.pdf',
    path: file?.path ?? null,
    savesInPlace: false,
    pageCount: session.pageCount,
    fileSize: session.fileSize,
    canUndo: false,
    canRedo: false,
    dirty: false,
  };
}

// The document of a tab opened again in a new session after the engine was replaced, standing
// where its edits were made again up to (`reached`, the answer of the last one; none when none
// was). It keeps its name and the file it shows. The shell's record of where it saves belonged to
// the old session, so its next save asks where, proposing that file. Whether the state reached
// can be undone is the engine's word; nothing can be redone in a new session.
export function restartedDocument(
  doc: OpenDocument,
  session: EditorSession,
  reached: CommitReply | null,
  complete: boolean,
  savedRevisionId: string | null,
): OpenDocument {
  const revisionId = reached?.artifactRevisionId ?? session.artifactRevisionId;
  // A commit's answer may not say how many pages there are: when every edit was made again the
  // document has the pages it had; otherwise the page view counts them.
  const pageCount = reached?.pageCount ?? (complete ? doc.pageCount : session.pageCount);
  const restarted: OpenDocument = {
    ...doc,
    sessionId: session.sessionId,
    revisionId,
    savesInPlace: false,
    pageCount,
    canUndo: reached?.canUndo ?? false,
    canRedo: false,
    dirty: revisionId !== savedRevisionId,
  };
  const fileSize = reached ? reached.fileSize : session.fileSize;
  if (fileSize === undefined) delete restarted.fileSize;
  else restarted.fileSize = fileSize;
  return restarted;
}

// The engine's refusals of a file as a document: not a PDF, damaged beyond repair, locked by a
// password. Such a file opens no tab.
const REFUSED_DOCUMENT = new Set([
  'editor_document_not_pdf',
  'editor_document_damaged',
  'editor_document_password_required',
]);

export function isRefusedDocument(error: unknown): boolean {
  const code = errorCode(error);
  return code !== null && REFUSED_DOCUMENT.has(code);
}

// A commit, undo or redo moved the document to another revision of the same session; it is
// unsaved unless that is the revision last written to disk (an undo back to it).
export function movedDocument(
  doc: OpenDocument,
  reply: CommitReply,
  savedRevisionId: string | null,
): Partial<OpenDocument> {
  return {
    revisionId: reply.artifactRevisionId,
    canUndo: reply.canUndo,
    canRedo: reply.canRedo,
    dirty: reply.artifactRevisionId !== savedRevisionId,
    pageCount: reply.pageCount ?? doc.pageCount,
    // The page view reads the new revision by ranges and needs its length.
    fileSize: reply.fileSize,
  };
}

// After a save: clean and, when a file was chosen, named after it and saved to it from now on.
export function savedDocument(path: string | null): Partial<OpenDocument> {
  if (path === null) return { dirty: false };
  return { dirty: false, path, fileName: baseName(path), savesInPlace: true };
}

// What save-as proposes: the document's name, always ending in ".pdf".
export function defaultSaveName(fileName: string): string {
  const name = fileName.trim() || '未命名.pdf';
  return /\.pdf$/i.test(name) ? name : `${name}.pdf`;
}
