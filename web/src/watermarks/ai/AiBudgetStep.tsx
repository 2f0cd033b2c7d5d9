// The fee budget for the chosen offer: the most the task may spend, the user's consent to it, and
// its authorisation.
import { Row } from '../shared/Row';
import { formatYuan } from './money';
import type { ModelOffer, Wallet } from './paidReplies';
import type { AiAssistFlow } from './useAiAssist';

interface Props {
  flow: AiAssistFlow;
  offer: ModelOffer;
  wallet: Wallet;
}

export function AiBudgetStep({ flow, offer, wallet }: Props) {
  const { state, limit, affordable, locked, dispatch } = flow;
  return (
    <div className="ai-step" data-ai-step="budget">
      <Row label="费用上限">
        <span className="wm-number">
          <input
            type="text"
            inputMode="decimal"
            aria-label="费用上限（元）"
            data-ai-field="limit"
            value={state.limitText}
            disabled={locked}
            onChange={(e) => dispatch({ type: 'limit-text', text: e.target.value })}
          />
          <span className="wm-unit">元</span>
        </span>
      </Row>
      {wallet.available < offer.reservationUpper ? (
        <p className="wm-note warn">余额不足以支付一次调用，请先充值。</p>
      ) : (
        limit !== null &&
        limit < offer.reservationUpper && (
          <p className="wm-note warn">上限至少为 {formatYuan(offer.reservationUpper, 'up')}。</p>
        )
      )}
      {limit === null && state.limitText !== '' && (
        <p className="wm-note warn">请输入以元为单位的金额，最多六位小数。</p>
      )}
      <label className="wm-check ai-confirm">
        <input
          type="checkbox"
          data-ai-field="fee-confirmed"
          checked={state.feeConfirmed}
          disabled={locked || !affordable}
          onChange={(e) => dispatch({ type: 'fee-confirmed', confirmed: e.target.checked })}
        />
        同意本次任务最多花费 {limit !== null ? formatYuan(limit, 'up') : '—'}
      </label>
      <div className="wm-actions">
        <button
          type="button"
          className="button primary"
          data-action="ai-authorize"
          disabled={locked || !affordable || !state.feeConfirmed}
          onClick={() => void flow.steps.authorize()}
        >
          授权费用
        </button>
      </div>
    </div>
  );
}
