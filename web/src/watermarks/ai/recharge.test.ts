import { describe, expect, it } from 'vitest';
import {
  qrImageOf,
  readRechargeOptions,
  readRechargeOrder,
  type RechargeOrder,
} from './rechargeReplies';
import {
  canCheck,
  canPrepare,
  canStartAnother,
  noRecharge,
  rechargeErrorText,
  reduceRecharge,
  shownQrCode,
  type RechargeAction,
  type RechargeState,
} from './rechargeState';

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAQAAAAEA';
const ORDER_ID = '0123456789abcdef0123456789abcdef';
const AMOUNTS = [5000000, 20000000, 50000000, 100000000];

function orderReply(extra: Record<string, unknown> = {}) {
  return {
    orderId: ORDER_ID,
    amount: 5000000,
    state: 'prepared',
    credited: false,
    expiresAt: 2000,
    qrImage: PNG,
    ...extra,
  };
}

function order(extra: Record<string, unknown> = {}): RechargeOrder {
  const read = readRechargeOrder(orderReply(extra));
  if (!read) throw new Error('the test order does not read');
  return read;
}

function opened(pendingOrders: unknown[] = [], enabled = true): RechargeState {
  const options = readRechargeOptions({
    amounts: AMOUNTS,
    pendingOrders,
    currencyUnit: 'micro_yuan',
    enabled,
  });
  if (!options) throw new Error('the test options do not read');
  return reduceRecharge(noRecharge, { type: 'options', options });
}

function play(actions: RechargeAction[], from: RechargeState) {
  return actions.reduce(reduceRecharge, from);
}

describe('recharge replies', () => {
  it('refuses an order whose credit does not match its state', () => {
    expect(readRechargeOrder(orderReply({ state: 'paid', credited: true }))).toBeDefined();
    expect(readRechargeOrder(orderReply({ state: 'paid', credited: false }))).toBeUndefined();
    expect(readRechargeOrder(orderReply({ state: 'closed', credited: true }))).toBeUndefined();
    expect(readRechargeOrder(orderReply({ state: 'refunded' }))).toBeUndefined();
  });

  it.each([
    [PNG, PNG],
    ['', null],
    [null, null],
    ['data:image/jpeg;base64,/9j/4AAQ', null],
    ['https://pay.example/qr.png', null],
    ['data:image/png;base64,AAAA"><script>', null],
  ])('shows the QR image %j as %j', (value, shown) => {
    expect(qrImageOf(value)).toBe(shown);
  });

  it('refuses options with an unfinished order that does not read', () => {
    expect(
      opened([orderReply({ state: 'pending', qrImage: null })]).options?.pendingOrders,
    ).toHaveLength(1);
    expect(
      readRechargeOptions({
        amounts: AMOUNTS,
        pendingOrders: [{ orderId: ORDER_ID }],
        enabled: true,
      }),
    ).toBeUndefined();
  });
});

describe('the recharge dialog', () => {
  it('keeps the order id and amount from the first prepare until another order', () => {
    const sent = play(
      [
        { type: 'amount', amount: 20000000 },
        { type: 'confirmed', on: true },
        { type: 'prepare-sent', orderId: ORDER_ID },
        // The amount is bound to the order at the service: it no longer changes.
        { type: 'amount', amount: 5000000 },
        { type: 'prepare-sent', orderId: 'f'.repeat(32) },
      ],
      opened(),
    );
    expect(sent).toMatchObject({ orderId: ORDER_ID, amount: 20000000 });
    // A failed prepare leaves the id held, so the retry and a check name the same order.
    expect(canPrepare(sent)).toBe(true);
    expect(canCheck(sent)).toBe(true);
    expect(canStartAnother(sent)).toBe(false);
    expect(reduceRecharge(sent, { type: 'another' })).toBe(sent);
  });

  it('offers what each state of the order allows', () => {
    const sent = play(
      [
        { type: 'amount', amount: 5000000 },
        { type: 'confirmed', on: true },
        { type: 'prepare-sent', orderId: ORDER_ID },
      ],
      opened(),
    );
    const cases: [Record<string, unknown>, boolean, boolean, boolean][] = [
      // order reply, prepare, check, another
      [{ state: 'prepared' }, false, true, false],
      [{ state: 'pending' }, true, true, false],
      [{ state: 'paid', credited: true }, false, false, true],
      [{ state: 'closed' }, false, true, true],
    ];
    for (const [extra, prepare, check, another] of cases) {
      const state = reduceRecharge(sent, { type: 'order', order: order(extra) });
      expect([canPrepare(state), canCheck(state), canStartAnother(state)]).toEqual([
        prepare,
        check,
        another,
      ]);
    }
  });

  it('drops the answer of an order it has let go', () => {
    const paid = play(
      [
        { type: 'amount', amount: 5000000 },
        { type: 'confirmed', on: true },
        { type: 'prepare-sent', orderId: ORDER_ID },
        { type: 'order', order: order({ state: 'paid', credited: true }) },
        { type: 'another' },
      ],
      opened(),
    );
    expect(paid).toMatchObject({ orderId: null, order: null, confirmed: false });
    expect(reduceRecharge(paid, { type: 'order', order: order() }).order).toBeNull();
  });

  it('restores an unfinished order with its id and amount', () => {
    const pending = order({ state: 'pending', amount: 50000000, qrImage: null });
    const restored = reduceRecharge(opened(), { type: 'restored', order: pending });
    expect(restored).toMatchObject({ orderId: ORDER_ID, amount: 50000000, confirmed: false });
    expect(canCheck(restored)).toBe(true);
    expect(canPrepare(reduceRecharge(restored, { type: 'confirmed', on: true }))).toBe(true);
  });

  it('offers no order while recharge is closed', () => {
    const closed = play(
      [
        { type: 'amount', amount: 5000000 },
        { type: 'confirmed', on: true },
      ],
      opened([], false),
    );
    expect(canPrepare(closed)).toBe(false);
  });

  it('hides the QR code once it has expired or the order is over', () => {
    const shown = (extra: Record<string, unknown>, nowMs: number) =>
      shownQrCode(
        play(
          [
            { type: 'prepare-sent', orderId: ORDER_ID },
            { type: 'order', order: order(extra) },
          ],
          opened(),
        ),
        nowMs,
      );
    expect(shown({}, 1999999)).toBe(PNG);
    expect(shown({}, 2000000)).toBeNull();
    expect(shown({ state: 'paid', credited: true }, 0)).toBeNull();
  });

  it.each([
    ['model_login_required', true, '请先登录后再充值。'],
    [
      'model_network_failed',
      true,
      '操作未完成，请稍后重试。如已付款，请勿重复付款：重试将沿用同一订单。',
    ],
    ['model_network_failed', false, '充值服务暂不可用，请稍后再试。'],
  ])('tells the user of %s (order held: %s) without its code', (code, held, text) => {
    expect(rechargeErrorText(code, held)).toBe(text);
  });
});
