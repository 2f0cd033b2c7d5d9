// What can be bought: the offered amounts, one chosen (fixed once an order is asked for), the
// orders left unfinished to go on with, and the user's confirmation of the amount.
import { formatYuan } from './money';
import { STATE_TEXT } from './orderStateText';
import type { RechargeFlow } from './useRecharge';

export function RechargeAmounts({ flow }: { flow: RechargeFlow }) {
  const { state, busy, dispatch } = flow;
  const { options, order, amount } = state;
  const held = state.orderId !== null;
  const offerPrepare = order === null || order.state === 'pending';
  return (
    <>
      {options === null ? (
        <p className="dialog-text">{busy ? '正在读取充值选项…' : '暂时无法读取充值选项。'}</p>
      ) : !options.enabled ? (
        <p className="dialog-text" data-recharge-closed>
          充值暂未开放。
        </p>
      ) : (
        <>
          <div className="recharge-amounts" role="group" aria-label="充值金额">
            {options.amounts.map((a) => (
              <button
                key={a}
                type="button"
                className={a === amount ? 'recharge-amount active' : 'recharge-amount'}
                aria-pressed={a === amount}
                data-recharge-amount={a}
                disabled={busy || held}
                onClick={() => dispatch({ type: 'amount', amount: a })}
              >
                {formatYuan(a)}
              </button>
            ))}
          </div>
          {!held && options.pendingOrders.length > 0 && (
            <div className="recharge-pending">
              {options.pendingOrders.map((o) => (
                <div key={o.orderId} className="recharge-pending-row">
                  <span>
                    未完成的订单 {formatYuan(o.amount)}（{STATE_TEXT[o.state]}）
                  </span>
                  <button
                    type="button"
                    className="removal-link"
                    data-action="recharge-restore"
                    disabled={busy}
                    onClick={() => dispatch({ type: 'restored', order: o })}
                  >
                    继续
                  </button>
                </div>
              ))}
            </div>
          )}
          {offerPrepare && amount !== null && (
            <label className="wm-check recharge-confirm">
              <input
                type="checkbox"
                data-recharge-field="confirmed"
                checked={state.confirmed}
                disabled={busy}
                onChange={(e) => dispatch({ type: 'confirmed', on: e.target.checked })}
              />
              确认充值 {formatYuan(amount)}
            </label>
          )}
        </>
      )}
    </>
  );
}
