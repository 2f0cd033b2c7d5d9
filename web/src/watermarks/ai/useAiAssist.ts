// The AI help's flow: its one reducer, the commands of each step, and what follows the analysis on
// screen (the advice handed up, a live grant followed while the agent may use it, see
// useGrantFollowing, and withdrawn when the user leaves).
import { useEffect, useReducer } from 'react';
import type { DocumentCaller } from '../../documents/types';
import { useCommandAction } from '../../panels/useCommandAction';
import { useLatest } from '../../panels/useLatest';
import {
  adviceFits,
  grantLive,
  readAiCallResult,
  readGrantStatus,
  readManifest,
  type Advice,
} from './aiReplies';
import { chosenOffer, MAX_ROUNDS, noAi, reduceAi, type AnalysisRef } from './aiState';
import { newBudgetId, newHexId } from './ids';
import { revokeGrant, useGrantFollowing } from './useGrantFollowing';
import { parseYuan } from './money';
import { budgetAffordable, readBudget, readBudgetProgress, readPaidOptions } from './paidReplies';

export interface AiAssistInput {
  sessionId: string;
  call: DocumentCaller;
  analysis: AnalysisRef;
  // The 0-based pages whose candidates the plan takes.
  pages: number[];
  locked: boolean;
  ensureSignedIn: () => Promise<boolean>;
  onAdvice: (advice: Advice | null) => void;
}

export function useAiAssist(input: AiAssistInput) {
  const { sessionId, call, analysis, pages, onAdvice } = input;
  const { run, busy, error, setError } = useCommandAction(call);
  const [state, dispatch] = useReducer(reduceAi, noAi);
  const offer = chosenOffer(state);
  const { options, budget, manifest, result, grant } = state;

  // A grant the agent may still use is withdrawn when the user leaves: the panel closes, or the
  // analysis it was made for gives way to another.
  const live = grant !== null && grantLive(grant) ? grant : null;
  const leaving = useLatest({ sessionId, live });
  useEffect(
    () => () => {
      const { live: held, sessionId: session } = leaving.current;
      if (held) revokeGrant(session, held.grantId).catch(() => undefined);
    },
    [leaving, analysis.analysisId, analysis.artifactRevisionId],
  );
  useEffect(() => {
    dispatch({ type: 'analysis-changed' });
  }, [analysis.analysisId, analysis.artifactRevisionId]);

  // The advice marks the list while it speaks of the analysis on screen.
  const advice = result?.advice && adviceFits(result.advice, analysis) ? result.advice : null;
  useEffect(() => onAdvice(advice), [advice, onAdvice]);
  useEffect(() => () => onAdvice(null), [onAdvice]);

  useGrantFollowing(
    input,
    live?.grantId ?? null,
    (status) => dispatch({ type: 'grant', grant: status }),
    setError,
  );

  const limit = parseYuan(state.limitText);
  const affordable =
    offer !== null && options !== null && budgetAffordable(offer, options.wallet, limit);
  const canPrepare = state.goal.trim() !== '' && pages.length > 0 && state.nextRound <= MAX_ROUNDS;

  const loadOptions = async () => {
    const read = await run('watermark_paid_options', readPaidOptions, {});
    if (read) dispatch({ type: 'options', options: read });
  };

  const refreshBudget = async () => {
    if (!budget) return;
    const progress = await run('watermark_paid_status', readBudgetProgress, {
      budgetId: budget.budgetId,
    });
    if (progress) dispatch({ type: 'budget-progress', budgetId: budget.budgetId, progress });
  };

  const send = async () => {
    if (!manifest || !budget || !state.sendConfirmed) return;
    const read = await run('watermark_ai_send', readAiCallResult, {
      sessionId,
      request: { planId: manifest.planId, budgetId: budget.budgetId, confirmed: true },
    });
    if (!read) return;
    // The budget's spending is read first, so that the advice shown last is not pushed out of
    // view by it.
    await refreshBudget();
    dispatch({ type: 'result', result: read, analysis });
  };

  const steps = {
    start: async () => {
      if (await input.ensureSignedIn()) await loadOptions();
    },
    authorize: async () => {
      if (!offer || limit === null || !state.feeConfirmed) return;
      const read = await run('watermark_paid_authorize', readBudget, {
        request: {
          budgetId: newBudgetId(),
          configId: offer.id,
          version: offer.version,
          pricingVersion: offer.pricingVersion,
          limitAmount: limit,
          confirmed: true,
        },
      });
      if (read) dispatch({ type: 'budget', budget: read });
    },
    refreshBudget,
    prepare: async () => {
      if (!offer || !budget || !canPrepare) return;
      const read = await run('watermark_ai_prepare', readManifest, {
        sessionId,
        request: {
          analysisId: analysis.analysisId,
          configId: offer.id,
          version: offer.version,
          pricingVersion: offer.pricingVersion,
          pages,
          mode: state.mode,
          goal: state.goal,
          keepRequirements: state.keepText,
          roundId: state.nextRound,
        },
      });
      if (read) dispatch({ type: 'planned', manifest: read, analysis });
    },
    send,
    delegate: async () => {
      if (!manifest || !budget || !state.sendConfirmed) return;
      const read = await run('watermark_ai_agent_grant', readGrantStatus, {
        sessionId,
        request: {
          grantId: newHexId(),
          planId: manifest.planId,
          budgetId: budget.budgetId,
          confirmed: true,
        },
      });
      if (read) dispatch({ type: 'grant', grant: read });
    },
    withdraw: async () => {
      if (!grant) return;
      const read = await run('watermark_ai_agent_grant_status', readGrantStatus, {
        sessionId,
        grantId: grant.grantId,
        revoke: true,
      });
      if (read) dispatch({ type: 'grant', grant: read });
    },
    closeRecharge: () => {
      dispatch({ type: 'recharging', open: false });
      void loadOptions();
    },
  };

  return {
    state,
    dispatch,
    offer,
    live,
    advice,
    limit,
    affordable,
    canPrepare,
    busy,
    error,
    locked: input.locked || busy,
    pages,
    steps,
  };
}

export type AiAssistFlow = ReturnType<typeof useAiAssist>;
