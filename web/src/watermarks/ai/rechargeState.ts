// What the recharge dialog holds: the offered amounts, the amount chosen, the id of the order
// being bought and the order as the service last answered it. The order id is made once per
// order and sent again on every retry and check, so a retry names the same order; only "another
// order" (after a paid or closed one) lets it go. Answers of an order the dialog has let go are
// dropped.
import { errorText } from '../../errors/errorCode';
import type { RechargeOptions, RechargeOrder } from './rechargeReplies';

export interface RechargeState {
  options: RechargeOptions | null;
  amount: number | null;
  confirmed: boolean;
  // Held from the first prepare of an order until another order is started.
  orderId: string | null;
  order: RechargeOrder | null;
}

export const noRecharge: RechargeState = {
  options: null,
  amount: null,
  confirmed: false,
  orderId: null,
  order: null,
};

export type RechargeAction =
  | { type: 'options'; options: RechargeOptions }
  | { type: 'amount'; amount: number }
  | { type: 'confirmed'; on: boolean }
  | { type: 'prepare-sent'; orderId: string }
  | { type: 'order'; order: RechargeOrder }
  | { type: 'restored'; order: RechargeOrder }
  | { type: 'another' };

export function reduceRecharge(state: RechargeState, action: RechargeAction): RechargeState {
  switch (action.type) {
    case 'options':
      return { ...state, options: action.options };
    case 'amount':
      // An order once asked for keeps its amount: its id is bound to it at the service.
      if (state.orderId !== null || !state.options?.amounts.includes(action.amount)) return state;
      return { ...state, amount: action.amount, confirmed: false };
    case 'confirmed':
      return { ...state, confirmed: action.on };
    case 'prepare-sent':
      if (state.orderId !== null && state.orderId !== action.orderId) return state;
      return { ...state, orderId: action.orderId };
    case 'order':
      if (action.order.orderId !== state.orderId) return state;
      return { ...state, order: action.order };
    case 'restored':
      if (state.orderId !== null && !canStartAnother(state)) return state;
      return {
        ...state,
        orderId: action.order.orderId,
        amount: action.order.amount,
        order: action.order,
        confirmed: false,
      };
    case 'another':
      if (!canStartAnother(state)) return state;
      return { ...noRecharge, options: state.options };
  }
}

// A prepare is offered while no order is shown or the one shown is still unconfirmed
// ("pending"): repeating it asks for the same order and its code again.
export function canPrepare(state: RechargeState): boolean {
  return (
    state.options?.enabled === true &&
    state.amount !== null &&
    state.confirmed &&
    (state.order === null || state.order.state === 'pending')
  );
}

// A check is offered for every order id the dialog holds whose order is not credited.
export function canCheck(state: RechargeState): boolean {
  return state.orderId !== null && state.order?.credited !== true;
}

export function canStartAnother(state: RechargeState): boolean {
  return state.order?.state === 'paid' || state.order?.state === 'closed';
}

// The QR code to pay with: shown for an order not final, until its expiry.
export function shownQrCode(state: RechargeState, nowMs: number): string | null {
  const order = state.order;
  if (!order || order.qrImage === null) return null;
  if (order.state === 'paid' || order.state === 'closed') return null;
  return nowMs < order.expiresAt * 1000 ? order.qrImage : null;
}

// What a failed recharge command tells the user: never the code itself. Once an order id is held,
// the warning not to pay twice comes first, since the retry reuses the same order.
export function rechargeErrorText(error: unknown, orderHeld: boolean): string {
  if ((errorText(error) ?? '').includes('model_login_required')) return '请先登录后再充值。';
  if (orderHeld) return '操作未完成，请稍后重试。如已付款，请勿重复付款：重试将沿用同一订单。';
  return '充值服务暂不可用，请稍后再试。';
}
