// Buying credit for the metered model service with a WeChat Pay QR code. The dialog makes the
// order's id once and sends it again on every retry and check, so paying after a retry never pays
// a second order; each check of the payment is the user's own action.
import { Dialog } from '../../dialogs/Dialog';
import { RechargeActions } from './RechargeActions';
import { RechargeAmounts } from './RechargeAmounts';
import { RechargeOrderView } from './RechargeOrderView';
import { canStartAnother } from './rechargeState';
import { useRecharge } from './useRecharge';

interface RechargeDialogProps {
  onClose: () => void;
}

export function RechargeDialog({ onClose }: RechargeDialogProps) {
  const flow = useRecharge();
  const { state, failure } = flow;
  const { order } = state;
  const held = state.orderId !== null;
  return (
    <Dialog
      name="recharge"
      title="充值"
      onClose={onClose}
      actions={<RechargeActions flow={flow} onClose={onClose} />}
    >
      <RechargeAmounts flow={flow} />
      {order && <RechargeOrderView order={order} qrCode={flow.qrCode} now={flow.now} />}
      {held && !canStartAnother(state) && (
        <p className="dialog-text recharge-warning">如已付款，请勿重复付款：重试会沿用同一订单。</p>
      )}
      {failure && <p className="dialog-text error">{failure}</p>}
    </Dialog>
  );
}
