// Every edit committed to a document since its file was opened (or last saved over), kept as the
// requests that made it: the preview and the commit that consumed it, or the commit alone. A new
// engine holds none of the old one's sessions; the journal lets the document be opened from its
// file again and the same edits be made on the new session (journalReplay.ts). Pure: each tab's
// caller keeps one and feeds it every answer of the document's commands.
import { readId, readRecord } from '../../bridge/replyReader';
import { readCommitReply } from '../../documents/replies';
import { readOpenedFile, type OpenedFile } from './documentSession';

export interface JournalRequest {
  command: string;
  args: Record<string, unknown>;
}

// The ids a preview's answer gives that a later commit names: a candidate's id, a deletion's
// confirmation id, a removal's confirmation token.
const PREVIEW_ID_KEYS = ['previewId', 'confirmationId', 'confirmationToken'] as const;

export interface JournalPreview {
  request: JournalRequest;
  // The ids of its answer that the commit named, by the answer's key.
  ids: Record<string, string>;
}

export interface JournalEntry {
  // The request that made the candidate the commit consumed; none for an edit committed by its
  // own request (a deletion of text sources, an undo or a redo the journal cannot pair).
  preview: JournalPreview | null;
  commit: JournalRequest;
  // The revision the edit was made on, and the revision it made.
  madeOn: string;
  made: string;
}

// A candidate made and not (yet) committed: which request made it, on which revision, and the
// ids its answer gave.
interface PendingPreview {
  request: JournalRequest;
  madeOn: string;
  ids: Record<string, string>;
}

export interface EditJournal {
  // The session whose edits these are; answers for another one are not its edits.
  sessionId: string;
  // The revision the entries start from: the file as it was opened, or as last saved over.
  base: string;
  // The size of that file when it was opened: a file found changed on disk is no longer the one
  // the edits were made on. None once the document was saved over it.
  baseFileSize: number | null;
  // That file's content as the shell read it when it was opened; none for a blank document, once
  // the document was saved over it, or when the shell could not read it.
  baseFile: OpenedFile | null;
  entries: JournalEntry[];
  // Edits undone, the last undone last: a redo brings it back.
  undone: JournalEntry[];
  previews: PendingPreview[];
}

// A few candidates at a time are shown and committed; older ones can no longer be.
const KEPT_PREVIEWS = 16;

// The commands that move a document to a new revision; besides them, a command whose request's
// action is "commit" (the watermark-removal workspace's, whose commands the product, built
// without the workspace, does not name).
const COMMIT_COMMANDS = new Set([
  'editor_text_commit',
  'editor_page_commit',
  'editor_unknown_unicode_commit',
  'editor_source_delete_commit',
  'editor_page_history',
]);

function requestOf(args: Record<string, unknown>): Record<string, unknown> | null {
  return readRecord(args.request);
}

function isCommit(command: string, args: Record<string, unknown>): boolean {
  return COMMIT_COMMANDS.has(command) || requestOf(args)?.action === 'commit';
}

export type HistoryAction = 'undo' | 'redo';

// The undo or redo an entry is, when it is one.
export function historyAction(request: JournalRequest): HistoryAction | null {
  if (request.command !== 'editor_page_history') return null;
  const action = requestOf(request.args)?.action;
  return action === 'undo' || action === 'redo' ? action : null;
}

export function emptyJournal(
  sessionId: string,
  revisionId: string,
  fileSize: number | null,
  file: OpenedFile | null = null,
): EditJournal {
  return {
    sessionId,
    base: revisionId,
    baseFileSize: fileSize,
    baseFile: file,
    entries: [],
    undone: [],
    previews: [],
  };
}

// Every text found anywhere in an argument value.
function textsIn(value: unknown, found = new Set<string>()): Set<string> {
  if (typeof value === 'string') found.add(value);
  else if (Array.isArray(value)) for (const v of value) textsIn(v, found);
  else if (typeof value === 'object' && value !== null)
    for (const v of Object.values(value)) textsIn(v, found);
  return found;
}

function previewIdsOf(reply: unknown): Record<string, string> | null {
  const r = readRecord(reply);
  if (!r) return null;
  const ids: Record<string, string> = {};
  for (const key of PREVIEW_ID_KEYS) {
    const id = readId(r[key]);
    if (id !== null) ids[key] = id;
  }
  return Object.keys(ids).length > 0 ? ids : null;
}

// The journal with the state now reached standing at `revisionId` (after an undo or redo, which
// an engine may give a revision id of its own).
function withHead(journal: EditJournal, revisionId: string): EditJournal {
  const last = journal.entries.at(-1);
  if (!last) return { ...journal, base: revisionId };
  return { ...journal, entries: [...journal.entries.slice(0, -1), { ...last, made: revisionId }] };
}

// An undo takes the last edit back (to be redone), or cancels the redo last journalled; with
// nothing to take back it is an edit of its own. A redo the other way round.
function afterHistory(journal: EditJournal, action: HistoryAction, own: JournalEntry): EditJournal {
  const { entries, undone } = journal;
  const last = entries.at(-1);
  const lastAction = last ? historyAction(last.commit) : null;
  const opposite: HistoryAction = action === 'undo' ? 'redo' : 'undo';
  let next: EditJournal;
  if (last && lastAction === opposite) {
    next = { ...journal, entries: entries.slice(0, -1) };
  } else if (action === 'undo' && last && lastAction === null) {
    next = { ...journal, entries: entries.slice(0, -1), undone: [...undone, last] };
  } else if (action === 'redo' && undone.length > 0) {
    const redone = undone.at(-1);
    next = redone
      ? { ...journal, entries: [...entries, redone], undone: undone.slice(0, -1) }
      : journal;
  } else {
    return { ...journal, entries: [...entries, own], previews: [] };
  }
  return { ...withHead(next, own.made), previews: [] };
}

// One answered call of the document's commands, on the revision the document stood at when it
// was asked.
export interface JournalCall {
  command: string;
  args: Record<string, unknown>;
  revisionId: string | null;
}

export function recordCall(journal: EditJournal, call: JournalCall, reply: unknown): EditJournal {
  const { command, args } = call;
  if (args.sessionId !== journal.sessionId || call.revisionId === null) return journal;
  const request: JournalRequest = { command, args };
  const ids = previewIdsOf(reply);
  if (!isCommit(command, args)) {
    if (!ids) return journal;
    const made: PendingPreview = { request, madeOn: call.revisionId, ids };
    return { ...journal, previews: [...journal.previews, made].slice(-KEPT_PREVIEWS) };
  }
  const committed = readCommitReply(reply);
  if (!committed) return journal;
  const own: JournalEntry = {
    preview: null,
    commit: request,
    madeOn: call.revisionId,
    made: committed.artifactRevisionId,
  };
  const action = historyAction(request);
  if (action) return afterHistory(journal, action, own);

  const named = textsIn(args);
  const consumed = [...journal.previews]
    .reverse()
    .find((p) => Object.values(p.ids).some((id) => named.has(id)));
  const entry: JournalEntry = consumed
    ? {
        ...own,
        madeOn: consumed.madeOn,
        preview: {
          request: consumed.request,
          ids: Object.fromEntries(Object.entries(consumed.ids).filter(([, id]) => named.has(id))),
        },
      }
    : own;
  // A new edit drops whatever could have been redone, and every candidate made before it.
  return { ...journal, entries: [...journal.entries, entry], undone: [], previews: [] };
}

// The document was written at `revisionId`. Written over the file it was opened from, that file
// now holds the document as it stood there: the edits up to it are in the file. Written elsewhere,
// the file the document is opened from is unchanged and every edit is still needed to get there.
export function recordSave(
  journal: EditJournal,
  revisionId: string,
  overOpenedFile: boolean,
): EditJournal {
  if (!overOpenedFile) return journal;
  const reached = journal.entries.map((e) => e.made).lastIndexOf(revisionId);
  const kept = revisionId === journal.base && reached < 0 ? journal.entries : [];
  return {
    ...journal,
    base: revisionId,
    baseFileSize: null,
    baseFile: null,
    entries: reached >= 0 ? journal.entries.slice(reached + 1) : kept,
  };
}

// The journal as a page loaded anew can take it back: its candidates went with the old page.
export function storedJournal(journal: EditJournal): EditJournal {
  return { ...journal, previews: [] };
}

function readRequest(value: unknown): JournalRequest | null {
  const r = readRecord(value);
  const command = readId(r?.command);
  const args = readRecord(r?.args);
  return command === null || !args ? null : { command, args };
}

function readEntry(value: unknown): JournalEntry | null {
  const r = readRecord(value);
  const commit = readRequest(r?.commit);
  const madeOn = readId(r?.madeOn);
  const made = readId(r?.made);
  if (!r || !commit || madeOn === null || made === null) return null;
  if (r.preview === null) return { preview: null, commit, madeOn, made };
  const preview = readRecord(r.preview);
  const request = readRequest(preview?.request);
  const ids = readRecord(preview?.ids);
  if (!request || !ids || !Object.values(ids).every((id) => readId(id) !== null)) return null;
  return { preview: { request, ids: ids as Record<string, string> }, commit, madeOn, made };
}

function readEntries(value: unknown): JournalEntry[] | null {
  if (!Array.isArray(value)) return null;
  const entries: JournalEntry[] = [];
  for (const item of value) {
    const entry = readEntry(item);
    if (!entry) return null;
    entries.push(entry);
  }
  return entries;
}

// A journal written to storage earlier, or null when what is there does not read as one: an
// edit missing from the middle would make every edit after it on the wrong document.
export function readJournal(value: unknown): EditJournal | null {
  const r = readRecord(value);
  const sessionId = readId(r?.sessionId);
  const base = readId(r?.base);
  const entries = readEntries(r?.entries);
  const undone = readEntries(r?.undone);
  const size = r?.baseFileSize;
  const sized = size === null || (Number.isSafeInteger(size) && (size as number) >= 0);
  if (sessionId === null || base === null || !entries || !undone || !sized) return null;
  const baseFile = r?.baseFile == null ? null : readOpenedFile(r.baseFile);
  if (r?.baseFile != null && !baseFile) return null;
  return {
    sessionId,
    base,
    baseFileSize: size as number | null,
    baseFile,
    entries,
    undone,
    previews: [],
  };
}
