// The answers of the recharge commands: what may be bought with the account's unfinished orders
// (watermark_recharge_options), and one order with its payment QR code (watermark_recharge_prepare,
// watermark_recharge_check). Amounts are whole micro-yuan.
import {
  readBoolean,
  readId,
  readIndex,
  readList,
  readOneOf,
  readRecord,
  readText,
  type ReplyReader,
} from '../../bridge/replyReader';

const ORDER_STATES = ['prepared', 'pending', 'paid', 'closed'] as const;

export type OrderState = (typeof ORDER_STATES)[number];

export interface RechargeOrder {
  orderId: string;
  amount: number;
  state: OrderState;
  credited: boolean;
  // Seconds since the Unix epoch at which the QR code expires.
  expiresAt: number;
  // A PNG data URL, or null when the reply carries none the page may show.
  qrImage: string | null;
}

// Only a PNG the reply itself carries is shown: a data URL, never a link to fetch.
const PNG_DATA = /^data:image\/png;base64,[A-Za-z0-9+/]+={0,2}$/;

export function qrImageOf(value: unknown): string | null {
  const text = readText(value);
  return text !== null && PNG_DATA.test(text) ? text : null;
}

export const readRechargeOrder: ReplyReader<RechargeOrder> = (reply) => {
  const r = readRecord(reply);
  const orderId = readId(r?.orderId);
  const amount = readIndex(r?.amount);
  const state = readOneOf(r?.state, ORDER_STATES);
  const credited = readBoolean(r?.credited);
  const expiresAt = readIndex(r?.expiresAt);
  if (!r || orderId === null || amount === null || expiresAt === null || credited === null)
    return undefined;
  if (state === null || credited !== (state === 'paid')) return undefined;
  return {
    orderId,
    amount,
    state,
    credited,
    expiresAt,
    qrImage: qrImageOf(r.qrImage),
  };
};

export interface RechargeOptions {
  amounts: number[];
  pendingOrders: RechargeOrder[];
  enabled: boolean;
}

export const readRechargeOptions: ReplyReader<RechargeOptions> = (reply) => {
  const r = readRecord(reply);
  const enabled = readBoolean(r?.enabled);
  if (!r || enabled === null || !Array.isArray(r.amounts) || !Array.isArray(r.pendingOrders))
    return undefined;
  const amounts = readList(r.amounts).flatMap((a) => readIndex(a) ?? []);
  const pendingOrders: RechargeOrder[] = [];
  for (const value of r.pendingOrders) {
    const order = readRechargeOrder(value);
    if (!order) return undefined;
    pendingOrders.push(order);
  }
  return { amounts: [...new Set(amounts)].sort((a, b) => a - b), pendingOrders, enabled };
};
