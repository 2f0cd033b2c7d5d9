// What the page keeps of its open documents in session storage, so that the page loaded anew
// after its process ended (the shell then loads it again) gives each document back as the user
// left it. The shell still holds the queued documents and their sessions, and the page reopens
// them from the inbox as it does at start; a blank document's session lives on in the engine.
// What only the page knew is kept here: which document a blank tab showed, the revision last
// saved (so unsaved edits stay marked as such), the file it was saved to and the journal of its
// edits (so that an engine restart later can still make them again). Session storage
// lives as long as the window, so nothing of an earlier run of the program is ever read.
import type { OpenDocument } from '../../documents/types';
import { readJournal, storedJournal, type EditJournal } from '../session/editJournal';
import type { Tab } from './tabs';

export interface TabRecord {
  // The document-open request the tab holds; none for a document made blank here.
  requestId: string | null;
  // The document as the tab last showed it.
  doc: OpenDocument;
  savedRevisionId: string | null;
  journal: EditJournal;
}

export const TAB_RECORDS_KEY = 'wendle.tabs.v1';

export type JournalOf = (tabKey: string) => EditJournal | null;

// The records of the tabs now shown.
export function tabRecords(tabs: readonly Tab[], journalOf: JournalOf): TabRecord[] {
  return tabs.flatMap((tab): TabRecord[] => {
    const journal = journalOf(tab.key);
    if (tab.status !== 'ready' || !tab.doc || !journal) return [];
    return [
      {
        requestId: tab.requestId,
        doc: tab.doc,
        savedRevisionId: tab.savedRevisionId,
        journal: storedJournal(journal),
      },
    ];
  });
}

// The document of a record whose session now stands at `current`: as recorded when nothing moved
// it since; otherwise at the session's revision, unsaved unless that is the revision last saved.
// Whether undo and redo are possible there is not known, so neither is offered until the next edit.
export function restoredDocument(
  record: TabRecord,
  current: { revisionId: string; pageCount?: number; fileSize?: number },
): OpenDocument {
  const { doc } = record;
  if (current.revisionId === doc.revisionId) return { ...doc };
  return {
    ...doc,
    revisionId: current.revisionId,
    pageCount: current.pageCount ?? doc.pageCount,
    fileSize: current.fileSize,
    canUndo: false,
    canRedo: false,
    dirty: current.revisionId !== record.savedRevisionId,
  };
}

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

function isCount(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0;
}

function isDocument(value: unknown): value is OpenDocument {
  if (typeof value !== 'object' || value === null) return false;
  const d = value as Record<string, unknown>;
  return (
    isText(d.key) &&
    isText(d.sessionId) &&
    d.sessionId !== '' &&
    isText(d.revisionId) &&
    isText(d.fileName) &&
    (d.path === null || isText(d.path)) &&
    typeof d.savesInPlace === 'boolean' &&
    isCount(d.pageCount) &&
    typeof d.canUndo === 'boolean' &&
    typeof d.canRedo === 'boolean' &&
    typeof d.dirty === 'boolean' &&
    (d.fileSize === undefined || isCount(d.fileSize))
  );
}

function readTabRecord(value: unknown): TabRecord[] {
  if (typeof value !== 'object' || value === null) return [];
  const r = value as Record<string, unknown>;
  const journal = readJournal(r.journal);
  const { requestId, savedRevisionId, doc } = r;
  if (!journal || !isDocument(doc)) return [];
  if (!(requestId === null || isText(requestId))) return [];
  if (!(savedRevisionId === null || isText(savedRevisionId))) return [];
  return [{ requestId, doc, savedRevisionId, journal }];
}

// Storage is the user's and may hold anything: what does not read back as records is ignored, and
// a full or refusing storage never breaks the workspace.
export function createTabRecordStore(storage: Storage | null) {
  return {
    read(): TabRecord[] {
      try {
        const parsed: unknown = JSON.parse(storage?.getItem(TAB_RECORDS_KEY) ?? '[]');
        return Array.isArray(parsed) ? parsed.flatMap(readTabRecord) : [];
      } catch {
        return [];
      }
    },
    write(records: readonly TabRecord[]): void {
      try {
        if (records.length === 0) storage?.removeItem(TAB_RECORDS_KEY);
        else storage?.setItem(TAB_RECORDS_KEY, JSON.stringify(records));
      } catch {
        // The records only help after the page's process ended; editing goes on without them.
      }
    },
  };
}

function sessionStore(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

// The records the page found at its start stay pending until their tab is shown again (or gives
// up), and are written with the shown tabs' records meanwhile: a page that ends again while it
// reopens its documents loses nothing. A record is used once.
export function createTabMemory(storage: Storage | null = sessionStore()) {
  const store = createTabRecordStore(storage);
  let pending = store.read();
  const settle = (record: TabRecord) => {
    pending = pending.filter((r) => r !== record);
  };
  return {
    // The blank documents to show again; each is settled once shown or given up.
    blanks: (): TabRecord[] => pending.filter((r) => r.requestId === null),
    settle,
    // The record of a queued document reopened in the session it had, if the page kept one.
    take(requestId: string, sessionId: string): TabRecord | null {
      const record =
        pending.find((r) => r.requestId === requestId && r.doc.sessionId === sessionId) ?? null;
      if (record) settle(record);
      return record;
    },
    update(tabs: readonly Tab[], journalOf: JournalOf): void {
      store.write([...tabRecords(tabs, journalOf), ...pending]);
    },
  };
}
