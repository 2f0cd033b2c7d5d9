// What the AI help of the removal workspace holds, step by step: the offers and the wallet, the
// offer chosen and the fee budget the user authorised for it, the plan the engine prepared for the
// analysis on screen, the outcome of the model call, and a grant of that call to the agent. Each
// step names what the one before it made, so a change upstream voids what follows: another offer
// voids its budget and the plan, another analysis voids the plan, its advice and the grant. It
// also holds what the user is filling in for the next step (the fee limit, the way the AI judges,
// what it looks for and what it keeps, and the two confirmations), so that a step that is voided
// takes its confirmation along in the same change.
import { adviceFits, type AiCallResult, type GrantStatus, type Manifest } from './aiReplies';
import { yuanText } from './money';
import type { Budget, BudgetProgress, PaidOptions } from './paidReplies';

// The analysis the plan is for, as the workspace holds it.
export interface AnalysisRef {
  analysisId: string;
  artifactRevisionId: string;
}

// How the AI judges: the candidates only, or the candidates and what they may have missed.
export type AiMode = 'review' | 'review_and_discover';

export interface AiState {
  options: PaidOptions | null;
  offerId: number | null;
  budget: Budget | null;
  manifest: Manifest | null;
  // The round of the next plan for this analysis.
  nextRound: number;
  result: AiCallResult | null;
  grant: GrantStatus | null;
  // The fee limit as typed, in yuan, and the user's consent to it.
  limitText: string;
  feeConfirmed: boolean;
  mode: AiMode;
  goal: string;
  keepText: string;
  // The user's consent to sending the prepared material.
  sendConfirmed: boolean;
  recharging: boolean;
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
  limitText: '',
  feeConfirmed: false,
  mode: 'review',
  goal: '找出页面中的水印',
  keepText: '',
  sendConfirmed: false,
  recharging: false,
};

export type AiAction =
  | { type: 'options'; options: PaidOptions }
  | { type: 'offer'; offerId: number }
  | { type: 'budget'; budget: Budget }
  | { type: 'budget-progress'; budgetId: string; progress: BudgetProgress }
  | { type: 'planned'; manifest: Manifest; analysis: AnalysisRef }
  | { type: 'result'; result: AiCallResult; analysis: AnalysisRef }
  | { type: 'grant'; grant: GrantStatus }
  | { type: 'analysis-changed' }
  | { type: 'limit-text'; text: string }
  | { type: 'fee-confirmed'; confirmed: boolean }
  | { type: 'mode'; mode: AiMode }
  | { type: 'goal'; goal: string }
  | { type: 'keep-text'; text: string }
  | { type: 'send-confirmed'; confirmed: boolean }
  | { type: 'recharging'; open: boolean };

const afterPlan = { manifest: null, result: null, grant: null };

export function reduceAi(state: AiState, action: AiAction): AiState {
  switch (action.type) {
    case 'options': {
      // The chosen offer stays while the service still offers it, else the first one is chosen.
      const offers = action.options.offers;
      const kept = offers.some((o) => o.id === state.offerId);
      const offerId = kept ? state.offerId : (offers[0]?.id ?? null);
      // A first look proposes the limit of the offer chosen before, or of the first one.
      const proposed = offers.find((o) => o.id === state.offerId) ?? offers[0];
      const limitText =
        proposed && state.limitText === '' ? yuanText(proposed.reservationUpper) : state.limitText;
      if (offerId === state.offerId) return { ...state, options: action.options, limitText };
      return { ...state, ...afterPlan, options: action.options, offerId, budget: null, limitText };
    }
    case 'offer': {
      // Another offer proposes its own limit, to be agreed to anew.
      const next = state.options?.offers.find((o) => o.id === action.offerId);
      const limit = {
        limitText: next ? yuanText(next.reservationUpper) : state.limitText,
        feeConfirmed: false,
      };
      if (action.offerId === state.offerId) return { ...state, ...limit };
      return { ...state, ...afterPlan, ...limit, offerId: action.offerId, budget: null };
    }
    case 'budget':
      return {
        ...state,
        ...afterPlan,
        budget: action.budget,
        feeConfirmed: false,
        sendConfirmed: false,
      };
    case 'budget-progress':
      if (state.budget?.budgetId !== action.budgetId) return state;
      return { ...state, budget: { ...state.budget, progress: action.progress } };
    case 'planned':
      // The consent given was for the material before; a plan for another analysis is dropped.
      if (
        action.manifest.analysisId !== action.analysis.analysisId ||
        action.manifest.artifactRevisionId !== action.analysis.artifactRevisionId
      )
        return { ...state, sendConfirmed: false };
      return {
        ...state,
        ...afterPlan,
        manifest: action.manifest,
        nextRound: state.nextRound + 1,
        sendConfirmed: false,
      };
    case 'result':
      // An advice is taken only for the analysis on screen.
      if (action.result.advice && !adviceFits(action.result.advice, action.analysis)) return state;
      return { ...state, result: action.result };
    case 'grant':
      return { ...state, grant: action.grant };
    case 'analysis-changed':
      return { ...state, ...afterPlan, nextRound: 1, sendConfirmed: false };
    case 'limit-text':
      return { ...state, limitText: action.text, feeConfirmed: false };
    case 'fee-confirmed':
      return { ...state, feeConfirmed: action.confirmed };
    case 'mode':
      return { ...state, mode: action.mode };
    case 'goal':
      return { ...state, goal: action.goal };
    case 'keep-text':
      return { ...state, keepText: action.text };
    case 'send-confirmed':
      return { ...state, sendConfirmed: action.confirmed };
    case 'recharging':
      return { ...state, recharging: action.open };
  }
}

export function chosenOffer(state: AiState) {
  return state.options?.offers.find((o) => o.id === state.offerId) ?? null;
}
