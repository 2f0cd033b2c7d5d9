import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../../drafts/memoryStorage';
import type { OpenedFile } from '../session/documentSession';
import { emptyJournal, recordCall, type EditJournal } from '../session/editJournal';
import { createJournalRecovery, sameBaseFile, type RecoveryRecord } from './journalRecovery';

const opened: OpenedFile = { sha256: 'a'.repeat(64), size: 1200, modifiedAt: 1_700_000_000_000 };
const rewritten: OpenedFile = { ...opened, sha256: 'b'.repeat(64) };

// A journal of one page turned on the file `file`.
function turned(file: OpenedFile | null): EditJournal {
  const call = {
    command: 'editor_page_commit',
    args: { sessionId: 's1', request: { operation: 'rotate', pages: [1] } },
    revisionId: 'r1',
  };
  const reply = { artifactRevisionId: 'r2', canUndo: true, canRedo: false };
  return recordCall(emptyJournal('s1', 'r1', 1200, file), call, reply);
}

function recordOf(path: string | null, journal = turned(opened)): RecoveryRecord {
  const docKey = path === null ? 'blank:s1' : `file:${path}`;
  return { docKey, fileName: 'a.pdf', path, file: journal.baseFile, journal };
}

describe('the journals kept against a run that ends without a word', () => {
  it('gives a later run what an earlier one left, and a page loaded anew in the same run nothing', () => {
    const local = new MemoryStorage();
    const first = createJournalRecovery(local, new MemoryStorage());
    first.keep(new Map([['tab-1', recordOf('/docs/a.pdf')]]));

    const sameRun = new MemoryStorage();
    sameRun.setItem('wendle.run.v1', 'run-2');
    const reloaded = createJournalRecovery(local, sameRun);
    reloaded.keep(new Map([['tab-9', recordOf(null)]]));
    expect(createJournalRecovery(local, sameRun).leftBlanks()).toEqual([]);

    const next = createJournalRecovery(local, new MemoryStorage());
    const left = next.leftFor('/docs/a.pdf');
    expect(left?.record.journal.entries).toHaveLength(1);
    expect(left?.record.file).toEqual(opened);
    expect(next.leftBlanks().map((l) => l.record.docKey)).toEqual(['blank:s1']);

    // Restored or let go, it is offered no more.
    if (left) next.forget(left.key);
    expect(createJournalRecovery(local, new MemoryStorage()).leftFor('/docs/a.pdf')).toBeNull();
  });

  it('lets a document go once it holds no edit, or its tab closed', () => {
    const local = new MemoryStorage();
    const run = createJournalRecovery(local, new MemoryStorage());
    run.keep(
      new Map([
        ['tab-1', recordOf('/docs/a.pdf')],
        ['tab-2', recordOf('/docs/b.pdf')],
      ]),
    );
    run.keep(new Map([['tab-2', recordOf('/docs/b.pdf')]]));
    const next = createJournalRecovery(local, new MemoryStorage());
    expect(next.leftFor('/docs/a.pdf')).toBeNull();
    expect(next.leftFor('/docs/b.pdf')).not.toBeNull();
  });

  it('ignores what does not read as a journal with edits', () => {
    const local = new MemoryStorage();
    local.setItem('wendle.recovery.v1:old:x', '{"docKey": "file:/a.pdf"');
    local.setItem(
      'wendle.recovery.v1:old:y',
      JSON.stringify(recordOf('/a.pdf', emptyJournal('s', 'r', 1, opened))),
    );
    const damaged = {
      ...recordOf('/a.pdf'),
      journal: { ...turned(opened), baseFile: { sha256: 'x' } },
    };
    local.setItem('wendle.recovery.v1:old:z', JSON.stringify(damaged));
    const run = createJournalRecovery(local, new MemoryStorage());
    expect(run.leftFor('/a.pdf')).toBeNull();
  });
});

describe('whether a file is still the one the edits were made on', () => {
  it.each([
    ['the same content', turned(opened), opened, 1200, true],
    ['other content of the same size', turned(opened), rewritten, 1200, false],
    ['a file the shell could not read', turned(opened), null, 1200, false],
    ['a journal without the content, the same size', turned(null), rewritten, 1200, true],
    ['a journal without the content, another size', turned(null), rewritten, 900, false],
  ])('%s', (_, journal, file, size, same) => {
    expect(sameBaseFile(journal, file, size)).toBe(same);
  });
});
