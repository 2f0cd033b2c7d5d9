// The wallet and the model offers: what is available to spend, a recharge, the offer chosen and
// what one call of it costs at most.
import { Row } from '../shared/Row';
import { formatYuan } from './money';
import type { PaidOptions } from './paidReplies';
import type { AiAssistFlow } from './useAiAssist';

export function AiOfferStep({ flow, options }: { flow: AiAssistFlow; options: PaidOptions }) {
  const { offer, locked, dispatch } = flow;
  const wallet = options.wallet;
  return (
    <>
      <Row label="余额">
        <span className="ai-amount" data-ai-available={wallet.available}>
          可用 {formatYuan(wallet.available)}
        </span>
        <button
          type="button"
          className="removal-link"
          data-action="ai-recharge"
          disabled={locked}
          onClick={() => dispatch({ type: 'recharging', open: true })}
        >
          充值
        </button>
      </Row>
      {wallet.frozen > 0 && (
        <p className="wm-note">其中 {formatYuan(wallet.frozen)} 正被进行中的调用占用。</p>
      )}
      {options.offers.length === 0 ? (
        <p className="wm-note warn">暂无可用的 AI 模型。</p>
      ) : (
        <Row label="模型">
          <select
            className="wm-select"
            aria-label="AI 模型"
            data-ai-field="offer"
            value={flow.state.offerId ?? ''}
            disabled={locked}
            onChange={(e) => dispatch({ type: 'offer', offerId: Number(e.target.value) })}
          >
            {options.offers.map((o) => (
              <option key={o.id} value={o.id}>
                {o.model}
              </option>
            ))}
          </select>
        </Row>
      )}
      {offer && (
        <p className="wm-note">
          每次调用预计最多 {formatYuan(offer.reservationUpper, 'up')}
          {offer.visionSupported ? '，可查看页面图片。' : '，只读取文字，不看页面图片。'}
        </p>
      )}
    </>
  );
}
