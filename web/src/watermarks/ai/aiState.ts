// What the AI help of the removal workspace holds, step by step: the offers and the wallet, the
// offer chosen and the fee budget the user authorised for it, the plan the engine prepared for the
// analysis on screen, the outcome of the model call, and a grant of that call to the agent. Each
// step names what the one before it made, so a change upstream voids what follows: another offer
// voids its budget and the plan, another analysis voids the plan, its advice and the grant.
import { adviceFits, type AiCallResult, type GrantStatus, type Manifest } from './aiReplies';
import type { Budget, BudgetProgress, PaidOptions } from './paidReplies';

// The analysis the plan is for, as the workspace holds it.
export interface AnalysisRef {
  analysisId: string;
  artifactRevisionId: string;
}

export interface AiState {
  options: PaidOptions | null;
  offerId: number | null;
  budget: Budget | null;
  manifest: Manifest | null;
  // The round of the next plan for this analysis.
  nextRound: number;
  result: AiCallResult | null;
  grant: GrantStatus | null;
}

export const MAX_ROUNDS = 10;

export const noAi: AiState = {
  options: null,
  offerId: null,
  budget: null,
  manifest: null,
  nextRound: 1,
  result: null,
  grant: null,
};

export type AiAction =
  | { type: 'options'; options: PaidOptions }
  | { type: 'offer'; offerId: number }
  | { type: 'budget'; budget: Budget }
  | { type: 'budget-progress'; budgetId: string; progress: BudgetProgress }
  | { type: 'planned'; manifest: Manifest; analysis: AnalysisRef }
  | { type: 'result'; result: AiCallResult; analysis: AnalysisRef }
  | { type: 'grant'; grant: GrantStatus }
  | { type: 'analysis-changed' };

const afterPlan = { manifest: null, result: null, grant: null };

export function reduceAi(state: AiState, action: AiAction): AiState {
  switch (action.type) {
    case 'options': {
      // The chosen offer stays while the service still offers it, else the first one is chosen.
      const offers = action.options.offers;
      const kept = offers.some((o) => o.id === state.offerId);
      const offerId = kept ? state.offerId : (offers[0]?.id ?? null);
      if (offerId === state.offerId) return { ...state, options: action.options };
      return { ...state, ...afterPlan, options: action.options, offerId, budget: null };
    }
    case 'offer':
      if (action.offerId === state.offerId) return state;
      return { ...state, ...afterPlan, offerId: action.offerId, budget: null };
    case 'budget':
      return { ...state, ...afterPlan, budget: action.budget };
    case 'budget-progress':
      if (state.budget?.budgetId !== action.budgetId) return state;
      return { ...state, budget: { ...state.budget, progress: action.progress } };
    case 'planned':
      if (
        action.manifest.analysisId !== action.analysis.analysisId ||
        action.manifest.artifactRevisionId !== action.analysis.artifactRevisionId
      )
        return state;
      return { ...state, ...afterPlan, manifest: action.manifest, nextRound: state.nextRound + 1 };
    case 'result':
      // An advice is taken only for the analysis on screen.
      if (action.result.advice && !adviceFits(action.result.advice, action.analysis)) return state;
      return { ...state, result: action.result };
    case 'grant':
      return { ...state, grant: action.grant };
    case 'analysis-changed':
      return { ...state, ...afterPlan, nextRound: 1 };
  }
}

export function chosenOffer(state: AiState) {
  return state.options?.offers.find((o) => o.id === state.offerId) ?? null;
}
