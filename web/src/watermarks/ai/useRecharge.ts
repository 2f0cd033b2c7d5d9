// The recharge dialog's flow: its reducer, one command at a time (its failure shown, an answer
// after the dialog closed dropped), the offered amounts read on opening, an order prepared or
// checked, and the clock that counts a shown code down.
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { newHexId } from './ids';
import { readRechargeOptions, readRechargeOrder } from './rechargeReplies';
import {
  canCheck,
  canPrepare,
  noRecharge,
  rechargeErrorText,
  reduceRecharge,
  shownQrCode,
} from './rechargeState';

export function useRecharge() {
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

  return { state, dispatch, busy, failure, now, qrCode, prepare, check };
}

export type RechargeFlow = ReturnType<typeof useRecharge>;
