// The offer and the restore of a revision's drafts on the tab shown (the reducer of
// drafts/restoreFlow.ts), one hook for each of its parts: each arrival at a revision, and drafts
// carried to the one shown, are offered (useDraftArrivals.ts); each draft restored is made again
// with what it was made with (useDraftRemake.ts); a tool's candidate is then applied or let go,
// and the restore moved on, on the user's word (useDraftRestoreActions.ts).
import { useEffect, useMemo, useReducer, useRef } from 'react';
import { localDraftStore } from '../../drafts/draftStore';
import { noDraftRestore, reduceDraftRestore } from '../../drafts/restoreFlow';
import type { DraftRestoreDeps, DraftRestoreHold } from './draftRestoreHold';
import { useDraftArrivals } from './useDraftArrivals';
import { useDraftRemake } from './useDraftRemake';
import { useDraftRestoreActions } from './useDraftRestoreActions';

export function useDraftRestore(deps: DraftRestoreDeps) {
  const { tabKey } = deps;
  const [state, dispatch] = useReducer(reduceDraftRestore, noDraftRestore);
  const store = useMemo(localDraftStore, []);
  const latest = useRef(deps);
  latest.current = deps;
  const current = useRef(state);
  current.current = state;
  const hold: DraftRestoreHold = { latest, current, dispatch, store };

  const moved = useDraftArrivals(deps, hold);
  const draft = useDraftRemake(deps, state, hold);
  const actions = useDraftRestoreActions(hold);

  // The end of a restore that went through every draft is told.
  const { onMessage } = deps;
  useEffect(() => {
    const finished = state.finished;
    if (finished)
      onMessage(`草稿恢复完毕：已应用 ${finished.applied} 处，共 ${finished.total} 处。`);
  }, [state.finished, onMessage]);

  const r = state.restoring;
  const offer = state.offer?.tabKey === tabKey ? state.offer : null;
  return {
    offer,
    restoring: r?.tabKey === tabKey ? r : null,
    draft,
    moved,
    accept: () => dispatch({ type: 'offer-accepted' }),
    // Closes the offer; the drafts stay for the next arrival.
    keep: () => dispatch({ type: 'offer-closed' }),
    // Closes the offer and lets every draft of the revision go.
    discardAll: () => {
      if (offer) store?.clear(offer.docKey, offer.revisionId);
      dispatch({ type: 'offer-closed' });
    },
    ...actions,
  };
}
