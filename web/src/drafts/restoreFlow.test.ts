import { describe, expect, it } from 'vitest';
import type { Draft } from './draftKinds';
import {
  noDraftRestore,
  reduceDraftRestore,
  restoredDraft,
  type DraftRestoreAction,
  type DraftRestoreState,
  type DraftsAt,
} from './restoreFlow';

const page = (id: string, updatedAt: number): Draft => ({
  kind: 'page',
  id,
  pageIndex: 0,
  label: id,
  updatedAt,
  images: [],
  mutation: { operation: 'rotate', pages: [1], degrees: 90 },
});

const drafts = [page('pages', 1), page('objects', 2), page('annotations', 3)];
const at = (revisionId: string, tabKey = 't1'): DraftsAt => ({
  tabKey,
  docKey: 'file:/a.pdf',
  revisionId,
});
const arrived = (
  revisionId: string,
  kept: Draft[] = drafts,
  tabKey = 't1',
): DraftRestoreAction => ({
  type: 'arrived',
  at: at(revisionId, tabKey),
  mark: `s1\n${revisionId}`,
  drafts: kept,
});

function run(...actions: DraftRestoreAction[]): DraftRestoreState {
  return actions.reduce(reduceDraftRestore, noDraftRestore);
}

// The outcome of making the draft being restored again.
const made = (state: DraftRestoreState, previewId = 'p'): DraftRestoreAction => ({
  type: 'step',
  index: state.restoring?.index ?? -1,
  attempt: state.restoring?.attempt ?? -1,
  step: {
    status: 'shown',
    previewId,
    warnings: [],
    candidate: {
      preview: { command: 'editor_page_preview', args: {} },
      commit: 'editor_page_commit',
      kind: 'pages',
    },
  },
});
const applying = (state: DraftRestoreState): DraftRestoreAction => ({
  type: 'step',
  index: state.restoring?.index ?? -1,
  attempt: state.restoring?.attempt ?? -1,
  step: { status: 'applying' },
});

describe('restoring drafts', () => {
  it('offers the drafts of a revision each time the tab arrives at it, not once a run', () => {
    const offered = run(arrived('r1'));
    expect(offered.offer).toEqual({ ...at('r1'), drafts });
    // Arriving again at the same place (a render) is no arrival.
    const closed = reduceDraftRestore(offered, { type: 'offer-closed' });
    expect(reduceDraftRestore(closed, arrived('r1')).offer).toBeNull();
    // Leaving for another revision and coming back (an undo) offers them again.
    const away = reduceDraftRestore(closed, arrived('r2', []));
    expect(away.offer).toBeNull();
    expect(reduceDraftRestore(away, arrived('r1')).offer?.drafts).toHaveLength(3);
  });

  it('offers them again when the tab shows its document again at the same ids', () => {
    // The engine restarted: the tab showed no document while it was opened again, and the new
    // engine gave the reopened session and revision the ids of the lost ones.
    const closed = run(arrived('r1'), { type: 'offer-closed' }, { type: 'left', tabKey: 't1' });
    expect(reduceDraftRestore(closed, arrived('r1')).offer?.drafts).toHaveLength(3);
    expect(run({ type: 'left', tabKey: 't2' })).toBe(noDraftRestore);
  });

  it('offers drafts carried to a document in the background once its tab is shown again', () => {
    // The engine restarted while the first tab was in the background: it never showed no
    // document, and the new engine gave the reopened session and revision the ids it showed.
    const before = run(arrived('r1', []), arrived('r9', [], 't2'));
    const keep = { type: 'drafts-kept', docKey: 'file:/a.pdf', revisionId: 'r1' } as const;
    const kept = reduceDraftRestore(before, keep);
    expect(reduceDraftRestore(kept, arrived('r1')).offer?.drafts).toHaveLength(3);
    // The tab at another revision had its arrival there already.
    expect(reduceDraftRestore(kept, arrived('r9', drafts, 't2')).offer).toBeNull();
    expect(reduceDraftRestore(before, { ...keep, revisionId: 'r5' })).toBe(before);
  });

  it('offers drafts carried to the revision a tab already shows', () => {
    const shown = run(arrived('r2', []));
    const carried = reduceDraftRestore(shown, {
      type: 'drafts-arrived',
      at: at('r2'),
      drafts,
    });
    expect(carried.offer?.revisionId).toBe('r2');
  });

  it('restores every draft in turn, carrying the rest along to each revision it commits', () => {
    let state = run(arrived('r1'), { type: 'offer-accepted' });
    expect(state.offer).toBeNull();
    expect(state.restoring).toMatchObject({ index: 0, step: { status: 'preparing' } });

    // The first is made again and applied: the restore goes on at the new revision.
    state = reduceDraftRestore(state, made(state));
    state = reduceDraftRestore(state, applying(state));
    state = reduceDraftRestore(state, { type: 'committed', tabKey: 't1', revisionId: 'r2' });
    expect(state.restoring).toMatchObject({ index: 1, revisionId: 'r2', applied: 1 });
    state = reduceDraftRestore(state, arrived('r2', []));
    expect(state.restoring?.index).toBe(1);
    expect(state.offer).toBeNull();

    // The second is left for later, the third applied.
    state = reduceDraftRestore(state, { type: 'next' });
    expect(state.restoring && restoredDraft(state.restoring)?.id).toBe('annotations');
    state = reduceDraftRestore(state, applying(state));
    state = reduceDraftRestore(state, { type: 'committed', tabKey: 't1', revisionId: 'r3' });
    expect(state.restoring).toBeNull();
    expect(state.finished).toEqual({ applied: 2, total: 3 });
  });

  it('takes the drafts still to come along to the revision a commit made', () => {
    const stamp: Draft = {
      kind: 'stamp',
      id: 'annotations',
      pageIndex: 0,
      label: '盖章',
      updatedAt: 4,
      images: [],
      annotation: {
        id: 'annotation-draft-1',
        operation: {
          operation: 'edit_annotation',
          expectedRevision: 'r1',
          page: 0,
          annotation: {},
        },
      },
    };
    let state = run(arrived('r1', [page('pages', 1), stamp]), { type: 'offer-accepted' });
    state = reduceDraftRestore(state, applying(state));
    state = reduceDraftRestore(state, { type: 'committed', tabKey: 't1', revisionId: 'r2' });
    const next = state.restoring && restoredDraft(state.restoring);
    expect(next?.kind === 'stamp' && next.annotation.operation.expectedRevision).toBe('r2');
  });

  it('makes the draft being restored again when another edit is committed meanwhile', () => {
    let state = run(arrived('r1'), { type: 'offer-accepted' });
    state = reduceDraftRestore(state, made(state));
    const attempt = state.restoring?.attempt;
    state = reduceDraftRestore(state, { type: 'committed', tabKey: 't1', revisionId: 'r2' });
    expect(state.restoring).toMatchObject({ index: 0, revisionId: 'r2', applied: 0 });
    expect(state.restoring?.step).toEqual({ status: 'preparing' });
    expect(state.restoring?.attempt).not.toBe(attempt);
  });

  it('drops the outcome of an attempt that was overtaken', () => {
    const state = run(arrived('r1'), { type: 'offer-accepted' });
    const late = made(state);
    const retried = reduceDraftRestore(state, { type: 'retry' });
    expect(reduceDraftRestore(retried, late)).toBe(retried);
  });

  it('stops when the tab leaves for another revision, offering what that one holds', () => {
    let state = run(arrived('r1'), { type: 'offer-accepted' });
    state = reduceDraftRestore(state, arrived('r0', [page('pages', 9)]));
    expect(state.restoring).toBeNull();
    expect(state.offer?.revisionId).toBe('r0');
  });

  it('stops when another tab is shown, and offers the rest on coming back', () => {
    let state = run(arrived('r1'), { type: 'offer-accepted' });
    state = reduceDraftRestore(state, { type: 'tab-shown', tabKey: 't2' });
    expect(state.restoring).toBeNull();
    state = reduceDraftRestore(state, arrived('x', [], 't2'));
    expect(reduceDraftRestore(state, arrived('r1')).offer?.drafts).toHaveLength(3);
    // The tab being restored itself is no reason to stop.
    const own = run(arrived('r1'), { type: 'offer-accepted' });
    expect(reduceDraftRestore(own, { type: 'tab-shown', tabKey: 't1' })).toBe(own);
  });

  it('takes no new offer for the tab while it restores', () => {
    const state = run(arrived('r1'), { type: 'offer-accepted' });
    const moved = reduceDraftRestore(state, { type: 'drafts-arrived', at: at('r1'), drafts });
    expect(moved).toBe(state);
  });
});
