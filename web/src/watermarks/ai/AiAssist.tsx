// AI help in choosing the marks to remove: the user picks a model offer and authorises a fee
// budget for it, the engine prepares the material of the analysis on screen, and one metered model
// call (made here, or handed to the agent's next chat through a grant) reviews the candidates.
// The advice only marks candidates in the list; what is removed stays the user's choice. Each
// step is a component of its own over the flow of useAiAssist.
import { useCallback } from 'react';
import { errorMessage } from '../../errors/messages';
import { AiBudgetStep } from './AiBudgetStep';
import { AiGrantLine } from './AiGrantLine';
import { AiOfferStep } from './AiOfferStep';
import { AiPlanStep } from './AiPlanStep';
import { AiResultStep } from './AiResultStep';
import { AiSendStep } from './AiSendStep';
import { AiStart } from './AiStart';
import { RechargeDialog } from './RechargeDialog';
import { useAiAssist, type AiAssistInput } from './useAiAssist';
import './ai.css';

export interface AiAssistProps extends AiAssistInput {
  onChoose: (candidateIds: string[]) => void;
}

// The engine takes at most this many pages into one plan.
export const PLAN_PAGE_LIMIT = 5;

export function AiAssist(props: AiAssistProps) {
  const flow = useAiAssist(props);
  const { state, offer, error } = flow;
  const { options, budget, manifest, result, grant } = state;
  // A step that appears is brought into view: it lands below the fold of the narrow pane.
  const reveal = useCallback((step: HTMLElement | null) => {
    step?.scrollIntoView({ block: 'nearest' });
  }, []);

  if (!options) return <AiStart flow={flow} />;
  return (
    <section className="wm-section ai-assist" data-ai-assist="on">
      <AiOfferStep flow={flow} options={options} />
      {offer && !budget && <AiBudgetStep flow={flow} offer={offer} wallet={options.wallet} />}
      {budget && <AiPlanStep flow={flow} budget={budget} />}
      {manifest && budget && (
        <AiSendStep key={manifest.planId} flow={flow} manifest={manifest} reveal={reveal} />
      )}
      {result && (
        <AiResultStep
          key={result.billedRequestId ?? 'cached'}
          flow={flow}
          result={result}
          reveal={reveal}
          onChoose={props.onChoose}
        />
      )}
      {grant && <AiGrantLine key={grant.grantId} flow={flow} grant={grant} reveal={reveal} />}
      {error !== null && <p className="wm-note error">{errorMessage(error)}</p>}
      {state.recharging && <RechargeDialog onClose={flow.steps.closeRecharge} />}
    </section>
  );
}
