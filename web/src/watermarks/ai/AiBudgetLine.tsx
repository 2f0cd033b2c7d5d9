// The authorised budget as it stands: its limit, what was settled and is held, the calls made,
// charges still being checked, and whether the service stopped it.
import { formatYuan } from './money';
import type { Budget } from './paidReplies';
import type { AiAssistFlow } from './useAiAssist';

export function AiBudgetLine({ flow, budget }: { flow: AiAssistFlow; budget: Budget }) {
  const { progress } = budget;
  return (
    <>
      <p className="wm-note">
        已授权上限 {formatYuan(budget.limitAmount, 'up')}
        {progress.settled !== null && `，已结算 ${formatYuan(progress.settled)}`}
        {progress.frozen !== null && progress.frozen > 0 && `，占用 ${formatYuan(progress.frozen)}`}
        {progress.callsUsed !== null && `，已调用 ${progress.callsUsed} 次`}。
        <button
          type="button"
          className="removal-link"
          data-action="ai-budget-refresh"
          disabled={flow.locked}
          onClick={() => void flow.steps.refreshBudget()}
        >
          刷新
        </button>
      </p>
      {progress.requests.length > 0 && (
        <p className="wm-note">{progress.requests.length} 笔费用正在核对。</p>
      )}
      {progress.blocked && <p className="wm-note warn">此预算已停用，请重新授权。</p>}
    </>
  );
}
