import { describe, expect, it } from 'vitest';
import type { OpenDocument } from '../../documents/types';
import { MemoryStorage } from '../../drafts/memoryStorage';
import { emptyJournal, recordCall, type EditJournal } from '../session/editJournal';
import { createTabMemory, restoredDocument, TAB_RECORDS_KEY, type TabRecord } from './tabRecords';
import type { Tab } from './tabs';

const doc = (change: Partial<OpenDocument> = {}): OpenDocument => ({
  key: 'file:a.pdf',
  sessionId: 's1',
  revisionId: 'r2',
  fileName: 'a.pdf',
  path: null,
  savesInPlace: false,
  pageCount: 3,
  fileSize: 1000,
  canUndo: true,
  canRedo: false,
  dirty: true,
  ...change,
});

const tab = (key: string, change: Partial<Tab>): Tab => ({
  key,
  title: key,
  requestId: null,
  delivery: 1,
  queuedName: null,
  queuedPath: null,
  savedRevisionId: null,
  status: 'ready',
  doc: null,
  error: null,
  notice: null,
  ...change,
});

// The journal of session s1: one edit committed, r1 to r2, by its own request.
const edited: EditJournal = recordCall(
  emptyJournal('s1', 'r1', 900),
  {
    command: 'editor_source_delete_commit',
    args: { sessionId: 's1', confirmationId: 'c', confirmed: true },
    revisionId: 'r1',
  },
  { artifactRevisionId: 'r2' },
);
const journals: Record<string, EditJournal> = {
  'request:q1': edited,
  'blank-1': emptyJournal('s2', 'r2', null),
};
const journalOf = (key: string) => journals[key] ?? null;

const queued: TabRecord = { requestId: 'q1', doc: doc(), savedRevisionId: 'r1', journal: edited };
const blank: TabRecord = {
  requestId: null,
  doc: doc({
    key: 'blank:s2',
    sessionId: 's2',
    fileName: 'saved.pdf',
    path: '/home/u/saved.pdf',
    savesInPlace: true,
    dirty: false,
  }),
  savedRevisionId: 'r2',
  journal: emptyJournal('s2', 'r2', null),
};

describe('restored document', () => {
  it('is the recorded document while the session stands at its revision', () => {
    expect(restoredDocument(queued, { revisionId: 'r2', pageCount: 3, fileSize: 1000 })).toEqual(
      queued.doc,
    );
  });

  it('follows a session that moved on, unsaved unless back at the saved revision, without undo or redo', () => {
    expect(restoredDocument(queued, { revisionId: 'r3', pageCount: 4, fileSize: 1200 })).toEqual({
      ...queued.doc,
      revisionId: 'r3',
      pageCount: 4,
      fileSize: 1200,
      canUndo: false,
      dirty: true,
    });
    const undone = restoredDocument(queued, { revisionId: 'r1' });
    expect(undone).toMatchObject({ revisionId: 'r1', dirty: false, pageCount: 3, canUndo: false });
  });
});

describe('tab memory', () => {
  it('keeps the shown documents for the page loaded anew, and each record is used once', () => {
    const storage = new MemoryStorage();
    const before = createTabMemory(storage);
    before.update(
      [
        tab('request:q1', { requestId: 'q1', doc: queued.doc, savedRevisionId: 'r1' }),
        tab('blank-1', { doc: blank.doc, savedRevisionId: 'r2' }),
        tab('request:q9', { requestId: 'q9', status: 'opening' }),
      ],
      journalOf,
    );

    const after = createTabMemory(storage);
    expect(after.blanks()).toEqual([blank]);
    expect(after.take('q1', 'other-session')).toBeNull();
    expect(after.take('q1', 's1')).toEqual(queued);
    expect(after.take('q1', 's1')).toBeNull();
  });

  it('writes what is not shown again yet, so a page that ends again while reopening loses nothing', () => {
    const storage = new MemoryStorage();
    storage.setItem(TAB_RECORDS_KEY, JSON.stringify([queued, blank]));
    const reopening = createTabMemory(storage);
    reopening.update([], journalOf);
    expect(createTabMemory(storage).blanks()).toEqual([blank]);

    // Once shown (or given up), a record is the tab's to write: a tab closed since is forgotten.
    for (const record of reopening.blanks()) reopening.settle(record);
    expect(reopening.take('q1', 's1')).toEqual(queued);
    reopening.update([], journalOf);
    expect(storage.getItem(TAB_RECORDS_KEY)).toBeNull();
  });

  it('ignores what does not read back as records and carries on when storage refuses', () => {
    const storage = new MemoryStorage();
    const damaged = [
      queued,
      { ...blank, doc: { ...blank.doc, pageCount: -1 } },
      { requestId: 5 },
      // A record whose journal lacks an edit would make the edits after it on the wrong document.
      { ...queued, requestId: 'q2', journal: { ...edited, entries: [{ made: 'r2' }] } },
      null,
      'x',
    ];
    storage.setItem(TAB_RECORDS_KEY, JSON.stringify(damaged));
    expect(createTabMemory(storage).take('q1', 's1')).toEqual(queued);
    expect(createTabMemory(storage).take('q2', 's1')).toBeNull();
    expect(createTabMemory(storage).blanks()).toEqual([]);
    storage.setItem(TAB_RECORDS_KEY, '{not json');
    expect(createTabMemory(storage).blanks()).toEqual([]);

    storage.refuse = true;
    expect(() =>
      createTabMemory(storage).update([tab('blank-1', { doc: blank.doc })], journalOf),
    ).not.toThrow();
    expect(() => createTabMemory(null).update([], journalOf)).not.toThrow();
  });
});
