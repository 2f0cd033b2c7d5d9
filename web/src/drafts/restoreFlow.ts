// Offering and restoring the drafts of a revision, as one reducer. Whenever a tab arrives at a
// document revision that holds drafts (it opens, an undo leads back to it, drafts are carried to
// it after the engine restarted), they are offered; once accepted, every one of them is restored
// in turn, in the order they were made: made again on the page (or opened in the text editor), then
// applied, let go or left for later. A draft that cannot be made again says why. Restoring one
// commits a new revision, and the drafts still to come go along to it. Pure: the hook
// (useDraftRestore) reads the drafts, runs the commands and dispatches what came of them.
import type { DraftCandidate } from './draftCandidate';
import { draftOnRevision, type Draft, type ImageRef } from './draftKinds';

// A revision of a document, shown in a tab.
export interface DraftsAt {
  tabKey: string;
  docKey: string;
  revisionId: string;
}

export interface DraftOffer extends DraftsAt {
  drafts: Draft[];
}

export type RestoreStep =
  // Being made again (its images checked, its candidate previewed, its text unit looked up).
  | { status: 'preparing' }
  // A text draft, open in the text editor: its preview and commit are the editor's.
  // The editor is open on the draft's unit, by the id it has on the revision reached.
  | { status: 'editing'; unitId: string }
  // Its candidate is on the page view, to be applied (by the candidate's commit) or let go.
  | { status: 'shown'; previewId: string; warnings: string[]; candidate: DraftCandidate }
  // Library images it uses are gone; each must be picked again from its file. `refused` names a
  // file picked that was another image.
  | { status: 'images-missing'; missing: ImageRef[]; refused: string | null }
  // It could not be made again, for the reason given.
  | { status: 'failed'; message: string }
  | { status: 'applying' };

export interface Restoring extends DraftsAt {
  queue: Draft[];
  // The draft being restored.
  index: number;
  // Moves on each time the draft being restored is to be made anew, so that the outcome of an
  // earlier attempt is dropped.
  attempt: number;
  step: RestoreStep;
  applied: number;
}

// Where a tab last arrived: its session, document and revision told apart by `mark`, and the
// document and revision by themselves.
interface Arrival {
  mark: string;
  docKey: string;
  revisionId: string;
}

export interface DraftRestoreState {
  offer: DraftOffer | null;
  restoring: Restoring | null;
  // Where each tab last arrived: only a change is an arrival.
  arrivals: Record<string, Arrival>;
  // How the last restore that went through every draft ended.
  finished: { applied: number; total: number } | null;
}

export type DraftRestoreAction =
  | { type: 'arrived'; at: DraftsAt; mark: string; drafts: Draft[] }
  // The tab shows no document for now (it is being opened again): the next one it shows is an
  // arrival, also at the same ids (a new engine may number its sessions as the old one did).
  | { type: 'left'; tabKey: string }
  // The tab shown now is another: a restore under way on the one left stops there.
  | { type: 'tab-shown'; tabKey: string | null }
  // Drafts were carried to the revision a tab already shows.
  | { type: 'drafts-arrived'; at: DraftsAt; drafts: Draft[] }
  // Drafts were carried to a revision of a document not shown (its tab is in the background while
  // the engine restarts): a tab that last showed that revision offers them when it is shown next,
  // also at the ids it showed before (a new engine may number its sessions as the old one did).
  | { type: 'drafts-kept'; docKey: string; revisionId: string }
  | { type: 'offer-accepted' }
  | { type: 'offer-closed' }
  | { type: 'step'; index: number; attempt: number; step: RestoreStep }
  // An edit was committed on the tab being restored (the draft being restored, or another edit).
  | { type: 'committed'; tabKey: string; revisionId: string }
  // The draft being restored was let go or left for later: on to the next.
  | { type: 'next' }
  // The draft being restored is made anew.
  | { type: 'retry' }
  | { type: 'stopped' };

export const noDraftRestore: DraftRestoreState = {
  offer: null,
  restoring: null,
  arrivals: {},
  finished: null,
};

// The draft being restored.
export function restoredDraft(restoring: Restoring): Draft | null {
  return restoring.queue[restoring.index] ?? null;
}

function onward(
  state: DraftRestoreState,
  restoring: Restoring,
  applied: number,
): DraftRestoreState {
  const index = restoring.index + 1;
  if (index >= restoring.queue.length) {
    return {
      ...state,
      restoring: null,
      finished: { applied, total: restoring.queue.length },
    };
  }
  return {
    ...state,
    restoring: { ...restoring, index, applied, attempt: restoring.attempt + 1, step: preparing },
  };
}

const preparing: RestoreStep = { status: 'preparing' };

function offerOf(at: DraftsAt, drafts: Draft[]): DraftOffer | null {
  return drafts.length > 0 ? { ...at, drafts } : null;
}

function arrive(
  state: DraftRestoreState,
  at: DraftsAt,
  mark: string,
  drafts: Draft[],
): DraftRestoreState {
  if (state.arrivals[at.tabKey]?.mark === mark) return state;
  const arrival = { mark, docKey: at.docKey, revisionId: at.revisionId };
  const arrivals = { ...state.arrivals, [at.tabKey]: arrival };
  const r = state.restoring;
  if (r?.tabKey === at.tabKey && r.docKey === at.docKey && r.revisionId === at.revisionId) {
    // The restore's own commit led here: it goes on.
    return { ...state, arrivals };
  }
  // Elsewhere, a restore under way stops; what it had not restored stays where it is kept.
  const restoring = r?.tabKey === at.tabKey ? null : r;
  const offer = offerOf(at, drafts) ?? (state.offer?.tabKey === at.tabKey ? null : state.offer);
  return { ...state, arrivals, restoring, offer };
}

export function reduceDraftRestore(
  state: DraftRestoreState,
  action: DraftRestoreAction,
): DraftRestoreState {
  switch (action.type) {
    case 'arrived':
      return arrive(state, action.at, action.mark, action.drafts);
    case 'left': {
      if (!(action.tabKey in state.arrivals)) return state;
      const { [action.tabKey]: _left, ...arrivals } = state.arrivals;
      return { ...state, arrivals };
    }
    case 'tab-shown': {
      const r = state.restoring;
      if (!r || r.tabKey === action.tabKey) return state;
      // Coming back to the tab offers what was not restored again.
      const { [r.tabKey]: _left, ...arrivals } = state.arrivals;
      return { ...state, restoring: null, arrivals };
    }
    case 'drafts-arrived':
      if (state.restoring?.tabKey === action.at.tabKey) return state;
      return { ...state, offer: offerOf(action.at, action.drafts) ?? state.offer };
    case 'drafts-kept': {
      const kept = Object.entries(state.arrivals).filter(
        ([, a]) => a.docKey !== action.docKey || a.revisionId !== action.revisionId,
      );
      if (kept.length === Object.keys(state.arrivals).length) return state;
      return { ...state, arrivals: Object.fromEntries(kept) };
    }
    case 'offer-accepted': {
      const offer = state.offer;
      if (!offer) return state;
      return {
        ...state,
        offer: null,
        finished: null,
        restoring: {
          ...offer,
          queue: offer.drafts,
          index: 0,
          attempt: 0,
          step: preparing,
          applied: 0,
        },
      };
    }
    case 'offer-closed':
      return { ...state, offer: null };
    case 'step': {
      const r = state.restoring;
      if (r?.index !== action.index || r.attempt !== action.attempt) return state;
      return { ...state, restoring: { ...r, step: action.step } };
    }
    case 'committed': {
      const r = state.restoring;
      if (r?.tabKey !== action.tabKey) return state;
      // The drafts go along to the new revision, as their kept copies do.
      const queue = r.queue.map((d) => draftOnRevision(d, action.revisionId));
      const moved = { ...r, queue, revisionId: action.revisionId };
      const applying = r.step.status === 'applying' || r.step.status === 'editing';
      if (applying) return onward(state, moved, r.applied + 1);
      // Another edit was committed: the draft being restored is made again on the new revision.
      return {
        ...state,
        restoring: { ...moved, attempt: r.attempt + 1, step: preparing },
      };
    }
    case 'next':
      return state.restoring ? onward(state, state.restoring, state.restoring.applied) : state;
    case 'retry': {
      const r = state.restoring;
      return r ? { ...state, restoring: { ...r, attempt: r.attempt + 1, step: preparing } } : state;
    }
    case 'stopped':
      return { ...state, restoring: null };
  }
}
