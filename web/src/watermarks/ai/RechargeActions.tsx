// The recharge dialog's buttons: close, check the payment, prepare a code (again), or another
// order after one that is done.
import { canCheck, canPrepare, canStartAnother } from './rechargeState';
import type { RechargeFlow } from './useRecharge';

export function RechargeActions({ flow, onClose }: { flow: RechargeFlow; onClose: () => void }) {
  const { state, busy, dispatch, check, prepare } = flow;
  const { options, order } = state;
  const held = state.orderId !== null;
  const offerPrepare = order === null || order.state === 'pending';
  return (
    <>
      <button type="button" className="button" data-action="recharge-close" onClick={onClose}>
        关闭
      </button>
      {held && canCheck(state) && (
        <button
          type="button"
          className="button"
          data-action="recharge-check"
          disabled={busy}
          onClick={check}
        >
          查询支付状态
        </button>
      )}
      {canStartAnother(state) ? (
        <button
          type="button"
          className="button primary"
          data-action="recharge-another"
          disabled={busy}
          onClick={() => dispatch({ type: 'another' })}
        >
          再充一笔
        </button>
      ) : (
        offerPrepare &&
        options?.enabled && (
          <button
            type="button"
            className="button primary"
            data-action="recharge-prepare"
            disabled={busy || !canPrepare(state)}
            onClick={prepare}
          >
            {held ? '重新获取付款码' : '生成付款码'}
          </button>
        )
      )}
    </>
  );
}
