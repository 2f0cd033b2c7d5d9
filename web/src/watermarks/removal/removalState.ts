// What the watermark-removal workspace holds between its steps: the analysis with the candidates
// read so far, the marks the user keeps and those chosen for removal, the sample draft, the
// search for similar marks and the prepared removal. A change of the kept set voids the sample,
// the search's choices stay, and a prepared removal goes (the engine voids it too). What the user
// set up around the analysis (the pages, the way marks count as similar, the AI's advice) outlives
// the analysis and a change of revision.
import { parsePageRange } from '../../shared/pageRange';
import type { Advice } from '../ai/aiReplies';
import type {
  AnalysisPage,
  Candidate,
  PreparedRemoval,
  SeedDraft,
  SimilarMatch,
  SimilarPage,
} from './removalReplies';

export interface Analysis {
  analysisId: string;
  artifactRevisionId: string;
  protectionRevision: number;
  total: number;
  nextOffset: number | null;
  coverage: AnalysisPage['coverage'];
}

export interface Search {
  searchId: string;
  total: number;
  nextOffset: number | null;
  matches: SimilarMatch[];
}

// The pages an analysis reads: all, the one on screen, or a list the user types.
export type RemovalPageChoice = 'all' | 'current' | 'typed';

// Marks similar to a sample: of the same content, or of content that varies (a date, a number).
export type SimilarMode = 'exact' | 'dynamic';

export interface RemovalSetup {
  pageChoice: RemovalPageChoice;
  typed: string;
  similarMode: SimilarMode;
  analysing: boolean;
  advice: Advice | null;
}

export interface RemovalState {
  setup: RemovalSetup;
  analysis: Analysis | null;
  candidates: Candidate[];
  kept: ReadonlySet<string>;
  chosen: ReadonlySet<string>;
  draft: SeedDraft | null;
  search: Search | null;
  removal: PreparedRemoval | null;
}

export const noRemoval: RemovalState = {
  setup: { pageChoice: 'all', typed: '', similarMode: 'exact', analysing: false, advice: null },
  analysis: null,
  candidates: [],
  kept: new Set(),
  chosen: new Set(),
  draft: null,
  search: null,
  removal: null,
};

export type RemovalAction =
  | { type: 'analysed'; page: AnalysisPage }
  | { type: 'more-analysed'; page: AnalysisPage }
  | { type: 'choice-toggled'; candidateId: string }
  | { type: 'all-chosen'; on: boolean }
  // Adds the removable ones among these to the choice (as the AI advice suggests them).
  | { type: 'chosen'; candidateIds: readonly string[] }
  | { type: 'kept'; kept: ReadonlySet<string>; protectionRevision: number }
  | { type: 'drafted'; draft: SeedDraft | null }
  | { type: 'searched'; page: SimilarPage }
  | { type: 'more-searched'; page: SimilarPage }
  | { type: 'removal-prepared'; removal: PreparedRemoval | null }
  | { type: 'reset' }
  | { type: 'pages-chosen'; choice: RemovalPageChoice; typed: string }
  | { type: 'similar-mode'; mode: SimilarMode }
  | { type: 'analysing'; on: boolean }
  | { type: 'advice'; advice: Advice | null };

// Whether a candidate can be chosen for removal: not kept and not protected by the engine.
export function removable(state: RemovalState, candidate: Candidate): boolean {
  return !candidate.removalBlocked && !state.kept.has(candidate.candidateId);
}

function analysisOf(page: AnalysisPage): Analysis {
  const { items: _items, ...analysis } = page;
  return analysis;
}

// Adds the new candidates of a further page; one read already stays as it was.
function appendCandidates(held: Candidate[], more: Candidate[]): Candidate[] {
  const known = new Set(held.map((c) => c.candidateId));
  return [...held, ...more.filter((c) => !known.has(c.candidateId))];
}

function withMatches(state: RemovalState, matches: SimilarMatch[]): ReadonlySet<string> {
  const chosen = new Set(state.chosen);
  const blocked = new Set(
    state.candidates.filter((c) => c.removalBlocked).map((c) => c.candidateId),
  );
  for (const match of matches) {
    if (match.protected || state.kept.has(match.candidateId) || blocked.has(match.candidateId))
      continue;
    chosen.add(match.candidateId);
  }
  return chosen;
}

export function reduceRemoval(state: RemovalState, action: RemovalAction): RemovalState {
  switch (action.type) {
    case 'reset':
      return { ...noRemoval, setup: state.setup };
    case 'analysed': {
      const kept = new Set(
        action.page.items
          .filter((c) => c.protectionHits.includes('user_kept'))
          .map((c) => c.candidateId),
      );
      return {
        ...noRemoval,
        setup: state.setup,
        analysis: analysisOf(action.page),
        candidates: action.page.items,
        kept,
      };
    }
    case 'more-analysed':
      if (state.analysis?.analysisId !== action.page.analysisId) return state;
      return {
        ...state,
        analysis: {
          ...state.analysis,
          nextOffset: action.page.nextOffset,
          total: action.page.total,
        },
        candidates: appendCandidates(state.candidates, action.page.items),
      };
    case 'choice-toggled': {
      const candidate = state.candidates.find((c) => c.candidateId === action.candidateId);
      if (!candidate || state.removal) return state;
      const chosen = new Set(state.chosen);
      if (chosen.has(candidate.candidateId)) chosen.delete(candidate.candidateId);
      else if (removable(state, candidate)) chosen.add(candidate.candidateId);
      return { ...state, chosen, draft: null };
    }
    case 'all-chosen': {
      if (state.removal) return state;
      const chosen = action.on
        ? new Set(state.candidates.filter((c) => removable(state, c)).map((c) => c.candidateId))
        : new Set<string>();
      return { ...state, chosen, draft: null };
    }
    case 'chosen': {
      if (state.removal) return state;
      const wanted = new Set(action.candidateIds);
      const chosen = new Set(state.chosen);
      for (const c of state.candidates)
        if (wanted.has(c.candidateId) && removable(state, c)) chosen.add(c.candidateId);
      return { ...state, chosen, draft: null };
    }
    case 'kept': {
      if (!state.analysis) return state;
      const chosen = new Set([...state.chosen].filter((id) => !action.kept.has(id)));
      return {
        ...state,
        analysis: { ...state.analysis, protectionRevision: action.protectionRevision },
        kept: action.kept,
        chosen,
        draft: null,
        removal: null,
      };
    }
    case 'drafted':
      return { ...state, draft: action.draft };
    case 'searched': {
      const search: Search = {
        searchId: action.page.searchId,
        total: action.page.total,
        nextOffset: action.page.nextOffset,
        matches: action.page.items,
      };
      return { ...state, search, draft: null, chosen: withMatches(state, action.page.items) };
    }
    case 'more-searched': {
      if (state.search?.searchId !== action.page.searchId) return state;
      const search = {
        ...state.search,
        nextOffset: action.page.nextOffset,
        matches: [...state.search.matches, ...action.page.items],
      };
      return { ...state, search, chosen: withMatches(state, action.page.items) };
    }
    case 'removal-prepared':
      return { ...state, removal: action.removal };
    case 'pages-chosen':
      return {
        ...state,
        setup: { ...state.setup, pageChoice: action.choice, typed: action.typed },
      };
    case 'similar-mode':
      return { ...state, setup: { ...state.setup, similarMode: action.mode } };
    case 'analysing':
      return { ...state, setup: { ...state.setup, analysing: action.on } };
    case 'advice':
      return { ...state, setup: { ...state.setup, advice: action.advice } };
  }
}

// The sample a similarity search starts from: the chosen candidates that may serve as one.
export function sampleIds(state: RemovalState): string[] {
  return state.candidates
    .filter((c) => state.chosen.has(c.candidateId) && c.sampleEligible)
    .map((c) => c.candidateId);
}

// The kept set after the user turns one candidate's keep on or off.
export function toggledKeep(state: RemovalState, candidateId: string): ReadonlySet<string> {
  const kept = new Set(state.kept);
  if (kept.has(candidateId)) kept.delete(candidateId);
  else kept.add(candidateId);
  return kept;
}

// The 0-based pages an analysis reads, or none when the typed list does not read.
export function analysedPages(setup: RemovalSetup, pageCount: number, current: number) {
  if (setup.pageChoice === 'current') return [current];
  if (setup.pageChoice === 'all') return Array.from({ length: pageCount }, (_, i) => i);
  const listed = parsePageRange(setup.typed, pageCount);
  return listed === null ? null : [...new Set(listed)].map((page) => page - 1);
}
