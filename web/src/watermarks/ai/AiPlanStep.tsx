// The plan: with a budget authorised, how the AI is to judge, what it looks for and what it keeps,
// and the material of the chosen pages prepared for it.
import { Row } from '../shared/Row';
import { AiBudgetLine } from './AiBudgetLine';
import { MAX_ROUNDS, type AiMode } from './aiState';
import type { Budget } from './paidReplies';
import type { AiAssistFlow } from './useAiAssist';

function pagesText(pages: number[]): string {
  return pages.map((p) => p + 1).join('、');
}

export function AiPlanStep({ flow, budget }: { flow: AiAssistFlow; budget: Budget }) {
  const { state, locked, dispatch } = flow;
  return (
    <div className="ai-step" data-ai-step="plan" data-ai-budget={budget.budgetId}>
      <AiBudgetLine flow={flow} budget={budget} />
      <Row label="方式">
        <select
          className="wm-select"
          aria-label="AI 判断的方式"
          data-ai-field="mode"
          value={state.mode}
          disabled={locked}
          onChange={(e) => dispatch({ type: 'mode', mode: e.target.value as AiMode })}
        >
          <option value="review">只判断候选</option>
          <option value="review_and_discover">判断并查找遗漏</option>
        </select>
      </Row>
      <Row label="要求">
        <input
          type="text"
          className="wm-text"
          aria-label="要 AI 找出的内容"
          maxLength={2000}
          value={state.goal}
          disabled={locked}
          onChange={(e) => dispatch({ type: 'goal', goal: e.target.value })}
        />
      </Row>
      <Row label="保留">
        <input
          type="text"
          className="wm-text"
          aria-label="要保留的内容"
          placeholder="例如 页眉中的公司名称"
          maxLength={2000}
          value={state.keepText}
          disabled={locked}
          onChange={(e) => dispatch({ type: 'keep-text', text: e.target.value })}
        />
      </Row>
      <div className="ai-line">
        <span className="wm-note">发送第 {pagesText(flow.pages)} 页的候选</span>
        <button
          type="button"
          className="button"
          data-action="ai-prepare"
          disabled={locked || !flow.canPrepare}
          onClick={() => void flow.steps.prepare()}
        >
          {state.manifest ? '重新准备' : '准备材料'}
        </button>
      </div>
      {state.nextRound > MAX_ROUNDS && (
        <p className="wm-note warn">本次分析的 AI 判断次数已用完，请重新分析。</p>
      )}
    </div>
  );
}
