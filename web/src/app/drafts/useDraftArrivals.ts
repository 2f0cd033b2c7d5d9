// Arrivals at a revision's drafts: the tab shown, its session and revision, and drafts carried to
// the revision shown (after the engine restarted) are offered there; those carried to a document
// in the background, when its tab is shown. A commit on the tab being restored takes the drafts
// still to come along to its revision.
import { useCallback, useEffect } from 'react';
import type { CommitReply } from '../../documents/types';
import { DRAFTS_MOVED_EVENT, type DraftsMoved } from '../../drafts/draftStore';
import type { RevisionMove } from '../editing/useTextEditing';
import type { DraftRestoreDeps, DraftRestoreHold } from './draftRestoreHold';

export function useDraftArrivals(deps: DraftRestoreDeps, hold: DraftRestoreHold) {
  const { tabKey, doc } = deps;
  const { latest, current, dispatch, store } = hold;

  useEffect(() => dispatch({ type: 'tab-shown', tabKey }), [dispatch, tabKey]);
  const docKey = doc?.key ?? null;
  const sessionId = doc?.sessionId ?? null;
  const revisionId = doc?.revisionId ?? null;
  useEffect(() => {
    if (!tabKey || !store) return;
    if (docKey === null || revisionId === null) {
      dispatch({ type: 'left', tabKey });
      return;
    }
    dispatch({
      type: 'arrived',
      at: { tabKey, docKey, revisionId },
      mark: `${sessionId ?? ''}\n${docKey}\n${revisionId}`,
      drafts: store.list(docKey, revisionId),
    });
  }, [dispatch, tabKey, docKey, sessionId, revisionId, store]);

  useEffect(() => {
    const onMoved = (event: Event) => {
      const moved = (event as CustomEvent<DraftsMoved>).detail;
      const { tabKey: shownTab, doc: shown } = latest.current;
      if (!store) return;
      if (!shownTab || moved.docKey !== shown?.key || moved.revisionId !== shown.revisionId) {
        dispatch({ type: 'drafts-kept', docKey: moved.docKey, revisionId: moved.revisionId });
        return;
      }
      const at = { tabKey: shownTab, docKey: shown.key, revisionId: shown.revisionId };
      dispatch({ type: 'drafts-arrived', at, drafts: store.list(at.docKey, at.revisionId) });
    };
    window.addEventListener(DRAFTS_MOVED_EVENT, onMoved);
    return () => window.removeEventListener(DRAFTS_MOVED_EVENT, onMoved);
  }, [latest, dispatch, store]);

  return useCallback(
    (reply: CommitReply, how: RevisionMove) => {
      const r = current.current.restoring;
      if (how !== 'commit' || r?.tabKey !== latest.current.tabKey) return;
      store?.moveRevision(r.docKey, r.revisionId, reply.artifactRevisionId);
      dispatch({ type: 'committed', tabKey: r.tabKey, revisionId: reply.artifactRevisionId });
    },
    [latest, current, dispatch, store],
  );
}
