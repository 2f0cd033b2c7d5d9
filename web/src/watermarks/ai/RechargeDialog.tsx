// Buying credit for the metered model service with a WeChat Pay QR code. The dialog makes the
// order's id once and sends it again on every retry and check, so paying after a retry never pays
// a second order; each check of the payment is the user's own action.
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { Dialog } from '../../dialogs/Dialog';
import { newHexId } from './ids';
import { formatYuan } from './money';
import { readRechargeOptions, readRechargeOrder, type OrderState } from './rechargeReplies';
import {
  canCheck,
  canPrepare,
  canStartAnother,
  noRecharge,
  rechargeErrorText,
  reduceRecharge,
  shownQrCode,
} from './rechargeState';

interface RechargeDialogProps {
  onClose: () => void;
}

const STATE_TEXT: Readonly<Record<OrderState, string>> = {
  prepared: '等待付款',
  pending: '付款状态待确认',
  paid: '已到账',
  closed: '订单已关闭，未扣款',
};

function remaining(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)} 分 ${String(s % 60).padStart(2, '0')} 秒`;
}

export function RechargeDialog({ onClose }: RechargeDialogProps) {
  const [state, dispatch] = useReducer(reduceRecharge, noRecharge);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [now, setNow] = useState(() => Date.now());
  // One command at a time; an answer that comes after the dialog closed is dropped.
  const open = useRef(true);
  useEffect(
    () => () => {
      open.current = false;
    },
    [],
  );

  const perform = useCallback(async (work: () => Promise<void>, orderHeld: boolean) => {
    setBusy(true);
    setFailure(null);
    try {
      await work();
    } catch (error) {
      if (open.current) setFailure(rechargeErrorText(error, orderHeld));
    } finally {
      if (open.current) setBusy(false);
    }
  }, []);

  useEffect(() => {
    void perform(async () => {
      const options = await invoke('watermark_recharge_options', readRechargeOptions);
      if (!open.current) return;
      dispatch({ type: 'options', options });
      const smallest = options.amounts[0];
      if (smallest !== undefined) dispatch({ type: 'amount', amount: smallest });
    }, false);
  }, [perform]);

  const qrCode = shownQrCode(state, now);
  const expiresAt = state.order?.expiresAt ?? null;
  // The clock runs while a code is shown, to count down and hide it once it has expired.
  useEffect(() => {
    if (expiresAt === null) return undefined;
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, [expiresAt]);

  const prepare = () => {
    if (!canPrepare(state) || state.amount === null) return;
    const orderId = state.orderId ?? newHexId();
    const amount = state.amount;
    dispatch({ type: 'prepare-sent', orderId });
    void perform(async () => {
      const order = await invoke('watermark_recharge_prepare', readRechargeOrder, {
        request: { orderId, amount, confirmed: true },
      });
      if (open.current) dispatch({ type: 'order', order });
    }, true);
  };

  const check = () => {
    const orderId = state.orderId;
    if (!canCheck(state) || orderId === null) return;
    void perform(async () => {
      const order = await invoke('watermark_recharge_check', readRechargeOrder, { orderId });
      if (open.current) dispatch({ type: 'order', order });
    }, true);
  };

  const { options, order, amount } = state;
  const held = state.orderId !== null;
  const offerPrepare = order === null || order.state === 'pending';
  return (
    <Dialog
      name="recharge"
      title="充值"
      onClose={onClose}
      actions={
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
      }
    >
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
      {order && (
        <div className="recharge-order" data-recharge-state={order.state}>
          {qrCode ? (
            <>
              <span className="recharge-caption">微信支付</span>
              <img data-recharge-qr src={qrCode} alt="微信支付二维码" width={168} height={168} />
              <p className="dialog-text">
                请用微信扫码支付 {formatYuan(order.amount)}，二维码将在{' '}
                {remaining(order.expiresAt - now / 1000)}后过期。
              </p>
            </>
          ) : (
            order.state !== 'paid' &&
            order.state !== 'closed' && <p className="dialog-text">二维码已过期。</p>
          )}
          <p className={order.state === 'paid' ? 'dialog-text ok' : 'dialog-text'}>
            订单状态：{STATE_TEXT[order.state]}
            {order.state === 'paid' && `，${formatYuan(order.amount)} 已存入余额`}
          </p>
        </div>
      )}
      {held && !canStartAnother(state) && (
        <p className="dialog-text recharge-warning">如已付款，请勿重复付款：重试会沿用同一订单。</p>
      )}
      {failure && <p className="dialog-text error">{failure}</p>}
    </Dialog>
  );
}
