import { describe, expect, it } from 'vitest';
import {
  emptyJournal,
  historyAction,
  readJournal,
  recordCall,
  recordSave,
  storedJournal,
  type EditJournal,
} from './editJournal';

// A document of session "s" opened at revision "r0"; each commit of a test answers the revision
// it names.
const opened = emptyJournal('s', 'r0', 1000);

function preview(journal: EditJournal, on: string, id: string, text: string): EditJournal {
  const args = { sessionId: 's', request: { operations: [{ operation: 'update', text }] } };
  return recordCall(
    journal,
    { command: 'editor_text_preview', args, revisionId: on },
    { previewId: id },
  );
}

function commit(journal: EditJournal, on: string, id: string, made: string): EditJournal {
  const args = { sessionId: 's', request: { previewId: id } };
  return recordCall(
    journal,
    { command: 'editor_text_commit', args, revisionId: on },
    { artifactRevisionId: made, canUndo: true },
  );
}

function history(journal: EditJournal, action: 'undo' | 'redo', on: string, made: string) {
  const args = { sessionId: 's', request: { action } };
  return recordCall(
    journal,
    { command: 'editor_page_history', args, revisionId: on },
    { artifactRevisionId: made },
  );
}

// Two edits committed: r0 → r1 → r2.
function twoEdits(): EditJournal {
  let j = preview(opened, 'r0', 'p1', 'one');
  j = preview(j, 'r0', 'p-unused', 'not this');
  j = commit(j, 'r0', 'p1', 'r1');
  j = preview(j, 'r1', 'p2', 'two');
  return commit(j, 'r1', 'p2', 'r2');
}

// Each entry as "edit", "undo" or "redo" with the revisions it went from and to.
const shape = (j: EditJournal) => ({
  base: j.base,
  entries: j.entries.map((e) => `${historyAction(e.commit) ?? 'edit'} ${e.madeOn}>${e.made}`),
  undone: j.undone.map((e) => e.made),
});

describe('the edit journal', () => {
  it('pairs each commit with the preview it consumed, and forgets candidates never committed', () => {
    const j = twoEdits();
    expect(j.entries).toHaveLength(2);
    expect(j.entries[0]).toEqual({
      preview: {
        request: {
          command: 'editor_text_preview',
          args: { sessionId: 's', request: { operations: [{ operation: 'update', text: 'one' }] } },
        },
        ids: { previewId: 'p1' },
      },
      commit: {
        command: 'editor_text_commit',
        args: { sessionId: 's', request: { previewId: 'p1' } },
      },
      madeOn: 'r0',
      made: 'r1',
    });
    expect(j.previews).toEqual([]);
  });

  it('keeps a commit without a preview as its own request, and the ids a commit names', () => {
    // A removal's preview answers an id and a token, and its commit names both.
    const removal = recordCall(
      opened,
      {
        command: 'editor_watermark_command',
        args: { sessionId: 's', request: { action: 'prepare-removal', selectionId: 'sel' } },
        revisionId: 'r0',
      },
      { previewId: 'wp', confirmationToken: 'tok', verificationStatus: 'pass' },
    );
    const committed = recordCall(
      removal,
      {
        command: 'editor_watermark_command',
        args: {
          sessionId: 's',
          request: { action: 'commit', previewId: 'wp', confirmationToken: 'tok' },
        },
        revisionId: 'r0',
      },
      { artifactRevisionId: 'r1' },
    );
    expect(committed.entries[0]?.preview?.ids).toEqual({
      previewId: 'wp',
      confirmationToken: 'tok',
    });

    const deleted = recordCall(
      opened,
      {
        command: 'editor_source_delete_commit',
        args: { sessionId: 's', confirmationId: 'never-seen', confirmed: true },
        revisionId: 'r0',
      },
      { artifactRevisionId: 'r1' },
    );
    expect(deleted.entries[0]).toMatchObject({ preview: null, madeOn: 'r0', made: 'r1' });
  });

  it('ignores reads, failed answers and answers for another session', () => {
    const j = twoEdits();
    const read = recordCall(
      j,
      { command: 'editor_page', args: { sessionId: 's', page: 0 }, revisionId: 'r2' },
      { units: [] },
    );
    expect(read).toBe(j);
    expect(commit(j, 'r2', 'p9', '')).toBe(j);
    const elsewhere = recordCall(
      j,
      { command: 'editor_text_commit', args: { sessionId: 'old', request: {} }, revisionId: 'r2' },
      { artifactRevisionId: 'x' },
    );
    expect(elsewhere).toBe(j);
  });

  it.each([
    ['an undo takes the last edit back', ['undo'], ['edit r0>r1'], ['r2']],
    ['a redo brings it back', ['undo', 'redo'], ['edit r0>r1', 'edit r1>r2'], []],
    ['two undos take both back', ['undo', 'undo'], [], ['r2', 'r1']],
    [
      'an undo past the opened file is an edit of its own',
      ['undo', 'undo', 'undo'],
      ['undo r0>r0'],
      ['r2', 'r1'],
    ],
    ['a redo then cancels that undo', ['undo', 'undo', 'undo', 'redo'], [], ['r2', 'r1']],
    [
      'a redo with nothing undone is one of its own',
      ['redo'],
      ['edit r0>r1', 'edit r1>r2', 'redo r2>r2'],
      [],
    ],
  ] as const)('%s', (_name, actions, entries, undone) => {
    // The stand-in engine's undo and redo go to the revision the state had: r2 → r1 → r0 and back.
    const states = ['r0', 'r1', 'r2'];
    let j = twoEdits();
    let at = 2;
    for (const action of actions) {
      const next = Math.min(2, Math.max(0, at + (action === 'undo' ? -1 : 1)));
      j = history(j, action, states[at] ?? '', states[next] ?? '');
      at = next;
    }
    expect(shape(j).entries).toEqual(entries);
    expect(shape(j).undone).toEqual(undone);
  });

  it('a new edit after an undo drops what could have been redone', () => {
    let j = history(twoEdits(), 'undo', 'r2', 'r1');
    j = preview(j, 'r1', 'p3', 'three');
    j = commit(j, 'r1', 'p3', 'r3');
    expect(shape(j)).toEqual({
      base: 'r0',
      entries: ['edit r0>r1', 'edit r1>r3'],
      undone: [],
    });
  });

  it('follows a revision the engine names anew after an undo', () => {
    const j = history(twoEdits(), 'undo', 'r2', 'r1-again');
    expect(j.entries.at(-1)?.made).toBe('r1-again');
    expect(
      history(history(j, 'undo', 'r1-again', 'r0-again'), 'redo', 'r0-again', 'r1b').base,
    ).toBe('r0-again');
  });

  it('starts from the saved state once saved over the opened file, and not when saved elsewhere', () => {
    const j = twoEdits();
    expect(recordSave(j, 'r1', false)).toBe(j);
    expect(shape(recordSave(j, 'r1', true))).toEqual({
      base: 'r1',
      entries: ['edit r1>r2'],
      undone: [],
    });
    expect(recordSave(j, 'r1', true).baseFileSize).toBeNull();
    expect(shape(recordSave(j, 'r2', true)).entries).toEqual([]);
    expect(shape(recordSave(j, 'r0', true)).entries).toHaveLength(2);
    // Undone edits stay redoable on top of the saved state.
    expect(shape(recordSave(history(j, 'undo', 'r2', 'r1'), 'r1', true))).toEqual({
      base: 'r1',
      entries: [],
      undone: ['r2'],
    });
  });

  it('reads back from storage only what is a whole journal', () => {
    const j = storedJournal(twoEdits());
    expect(readJournal(JSON.parse(JSON.stringify(j)))).toEqual(j);
    const damaged = [
      null,
      'journal',
      { ...j, sessionId: '' },
      { ...j, baseFileSize: -1 },
      { ...j, entries: [...j.entries, { commit: { command: 'x' }, madeOn: 'a', made: 'b' }] },
      { ...j, undone: {} },
      {
        ...j,
        entries: [
          {
            ...j.entries[0],
            preview: { request: j.entries[0]?.preview?.request, ids: { previewId: 3 } },
          },
        ],
      },
    ];
    for (const value of damaged) expect(readJournal(value)).toBeNull();
  });
});
