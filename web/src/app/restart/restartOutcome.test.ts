import { describe, expect, it } from 'vitest';
import type { OpenDocument } from '../../documents/types';
import { emptyJournal, type EditJournal, type JournalEntry } from '../session/editJournal';
import type { ReplayOutcome } from './journalReplay';
import { nothingReplayed, restartedTab } from './restartOutcome';

const edit = (madeOn: string, made: string): JournalEntry => ({
  preview: null,
  commit: { command: 'editor_source_delete_commit', args: { sessionId: 'old' } },
  madeOn,
  made,
});

// Opened at o1, two edits since (o2, o3), saved at o2 to another file; shown at o3.
const journal: EditJournal = {
  ...emptyJournal('old', 'o1', 500),
  entries: [edit('o1', 'o2'), edit('o2', 'o3')],
};
const doc: OpenDocument = {
  key: 'file:/in/a.pdf',
  sessionId: 'old',
  revisionId: 'o3',
  fileName: 'b.pdf',
  path: '/out/b.pdf',
  savesInPlace: true,
  pageCount: 5,
  canUndo: true,
  canRedo: false,
  dirty: true,
};
const before = { doc, savedRevisionId: 'o2', journal };
const session = {
  sessionId: 'new',
  documentId: 'd',
  artifactRevisionId: 'n1',
  pageCount: 5,
  fileSize: 500,
};

function replayed(reached: string[], failedAt: number | null): ReplayOutcome {
  const revisions = new Map([['o1', 'n1']]);
  reached.forEach((id, i) => revisions.set(journal.entries[i]?.made ?? '', id));
  const last = reached.at(-1);
  return {
    revisions,
    reached: last ? { artifactRevisionId: last, canUndo: true, canRedo: false } : null,
    replayed: reached.length,
    failed: failedAt === null ? null : { index: failedAt, error: 'editor_request_invalid' },
    abandoned: false,
  };
}

describe('a tab after the engine restarted', () => {
  it('stands where all its edits were made again, unsaved, the saved state known by its new id', () => {
    const tab = restartedTab(before, session, replayed(['n2', 'n3'], null), false);
    expect(tab).toMatchObject({ savedRevisionId: 'n2', notice: null, complete: true });
    expect(tab.doc).toMatchObject({
      sessionId: 'new',
      revisionId: 'n3',
      dirty: true,
      savesInPlace: false,
    });
    expect(tab.draftMoves).toEqual([
      ['o1', 'n1'],
      ['o2', 'n2'],
      ['o3', 'n3'],
    ]);
  });

  it('short of the save, is unsaved and names what is missing; the drafts go where it stands', () => {
    const tab = restartedTab(before, session, replayed([], 0), false);
    expect(tab).toMatchObject({ savedRevisionId: null, complete: false });
    expect(tab.doc).toMatchObject({ revisionId: 'n1', dirty: true });
    expect(tab.notice).toMatch(/^引擎重启后，以下修改未能恢复：删除文字内容、删除文字内容（/);
    expect(tab.draftMoves).toContainEqual(['o3', 'n1']);
  });

  it('with the file changed on disk, makes no edit again and says why', () => {
    const tab = restartedTab(before, session, nothingReplayed(journal, session), true);
    expect(tab.notice).toContain('文件在打开后已被修改');
    expect(tab).toMatchObject({ complete: false, savedRevisionId: null });
  });

  it('clean when nothing was edited since the file was saved over or opened', () => {
    const clean = {
      doc: { ...doc, revisionId: 'o1', dirty: false },
      savedRevisionId: 'o1',
      journal: emptyJournal('old', 'o1', 500),
    };
    const tab = restartedTab(clean, session, nothingReplayed(clean.journal, session), false);
    expect(tab.doc).toMatchObject({ revisionId: 'n1', dirty: false });
    expect(tab).toMatchObject({ savedRevisionId: 'n1', notice: null, complete: true });
  });
});
