// The order being bought: its WeChat Pay code while it holds, counted down, and its state.
import { formatYuan } from './money';
import { STATE_TEXT } from './orderStateText';
import type { RechargeOrder } from './rechargeReplies';

function remaining(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)} 分 ${String(s % 60).padStart(2, '0')} 秒`;
}

interface Props {
  order: RechargeOrder;
  qrCode: string | null;
  now: number;
}

export function RechargeOrderView({ order, qrCode, now }: Props) {
  return (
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
  );
}
