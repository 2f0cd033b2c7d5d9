// Find and replace as the panel shows it, step by step: the query being written; the search for
// it, whose matches are listed by page; the check of the units a replacement rewrites, with the
// ones the engine refuses named; the candidate that writes the others, and its commit.
import { matchKind, type ReplaceMatch, type ReplaceQuery } from './replaceMatches';

export type ReplaceStep =
  | 'query'
  | 'searching'
  | 'found'
  | 'checking'
  | 'previewing'
  | 'previewed'
  // The preview refused one unit: the others may be written without it.
  | 'refused'
  | 'committing'
  | 'done';

// A unit the engine cannot rewrite, and why.
export interface Refusal {
  pageIndex: number;
  text: string;
  reason: string;
}

export interface ReplaceState {
  query: ReplaceQuery;
  step: ReplaceStep;
  // The query the listed matches were found for.
  searched: ReplaceQuery | null;
  // The matches to replace, in page order.
  matches: ReplaceMatch[];
  // Matches of the query that cannot be rewritten.
  skipped: number;
  chosen: number | null;
  refusals: Refusal[];
  // How many matches the last commit replaced.
  replaced: number;
}

export const startQuery: ReplaceQuery = {
  find: '',
  replacement: '',
  matchCase: false,
  wholeWord: false,
};

export const noReplace: ReplaceState = {
  query: startQuery,
  step: 'query',
  searched: null,
  matches: [],
  skipped: 0,
  chosen: null,
  refusals: [],
  replaced: 0,
};

export type ReplaceAction =
  | { type: 'query-changed'; query: Partial<ReplaceQuery> }
  | { type: 'search-started' }
  | { type: 'matches-found'; matches: ReplaceMatch[] }
  | { type: 'search-ended' }
  | { type: 'chosen'; index: number | null }
  | { type: 'check-started' }
  | { type: 'checked'; refusals: Refusal[] }
  | { type: 'previewed' }
  | { type: 'preview-refused'; refusal: Refusal }
  | { type: 'retried' }
  | { type: 'commit-started' }
  | { type: 'committed'; replaced: number }
  // The step running failed or was let go: the matches stay listed.
  | { type: 'stopped' }
  // The document moved to another revision: what was found there no longer holds.
  | { type: 'document-moved' };

const withMatches = (state: ReplaceState): ReplaceState => ({
  ...state,
  step: state.searched ? 'found' : 'query',
});

export function reduceReplace(state: ReplaceState, action: ReplaceAction): ReplaceState {
  switch (action.type) {
    case 'query-changed': {
      const query = { ...state.query, ...action.query };
      // Another search text makes the list another search's; the replacement text does not.
      const stale = query.find !== state.query.find || query.matchCase !== state.query.matchCase;
      if (stale || query.wholeWord !== state.query.wholeWord) {
        return { ...noReplace, query };
      }
      return { ...state, query };
    }
    case 'search-started': {
      // The search again after a commit keeps what the commit replaced in view.
      const replaced = state.step === 'done' ? state.replaced : 0;
      return {
        ...noReplace,
        query: state.query,
        step: 'searching',
        searched: state.query,
        replaced,
      };
    }
    case 'matches-found': {
      if (!state.searched) return state;
      const query = state.searched;
      const kinds = action.matches.map((m) => matchKind(m, query));
      return {
        ...state,
        matches: [...state.matches, ...action.matches.filter((_, i) => kinds[i] === 'replace')],
        skipped: state.skipped + kinds.filter((k) => k === 'skip').length,
      };
    }
    case 'search-ended':
      return withMatches(state);
    case 'chosen':
      return { ...state, chosen: action.index };
    case 'check-started':
      return { ...state, step: 'checking', refusals: [], replaced: 0 };
    case 'retried':
      return { ...state, step: 'previewing' };
    case 'checked':
      return { ...state, step: 'previewing', refusals: action.refusals };
    case 'previewed':
      return { ...state, step: 'previewed' };
    case 'preview-refused':
      return { ...state, step: 'refused', refusals: [...state.refusals, action.refusal] };
    case 'commit-started':
      return { ...state, step: 'committing' };
    case 'committed':
      // The search again in the new revision may have started already.
      if (state.step !== 'committing') return { ...state, replaced: action.replaced };
      return { ...noReplace, query: state.query, step: 'done', replaced: action.replaced };
    case 'stopped':
      return withMatches(state);
    case 'document-moved':
      return state.step === 'done' ? state : { ...noReplace, query: state.query };
  }
}

// The matches a replacement takes: the one chosen, or all.
export function matchesToReplace(state: ReplaceState, which: 'one' | 'all'): ReplaceMatch[] {
  if (which === 'all') return state.matches;
  const match = state.chosen === null ? undefined : state.matches[state.chosen];
  return match ? [match] : [];
}
