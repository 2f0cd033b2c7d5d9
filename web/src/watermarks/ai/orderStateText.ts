// The words of a recharge order's state.
import type { OrderState } from './rechargeReplies';

export const STATE_TEXT: Readonly<Record<OrderState, string>> = {
  prepared: '等待付款',
  pending: '付款状态待确认',
  paid: '已到账',
  closed: '订单已关闭，未扣款',
};
