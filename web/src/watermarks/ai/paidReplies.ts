// The answers of the fee panel's commands: the model offers with the account's wallet
// (watermark_paid_options) and a fee budget (watermark_paid_authorize, watermark_paid_status).
// Amounts are whole micro-yuan.
import {
  readBoolean,
  readId,
  readIndex,
  readList,
  readRecord,
  readText,
  type ReplyReader,
} from '../../bridge/replyReader';

export interface ModelOffer {
  id: number;
  version: number;
  pricingVersion: number;
  provider: string;
  model: string;
  visionSupported: boolean;
  // What one call of the offer may reserve: the estimate shown for one call.
  reservationUpper: number;
}

export interface Wallet {
  balance: number;
  frozen: number;
  available: number;
}

export interface PaidOptions {
  offers: ModelOffer[];
  wallet: Wallet;
}

// A whole number from 1: an offer's ids and versions.
function readPositive(value: unknown): number | null {
  const n = readIndex(value);
  return n !== null && n >= 1 ? n : null;
}

function readOffer(value: unknown): ModelOffer | null {
  const r = readRecord(value);
  const id = readPositive(r?.id);
  const version = readPositive(r?.version);
  const pricingVersion = readPositive(r?.pricingVersion);
  const reservationUpper = readPositive(r?.reservationUpper);
  const model = readId(r?.model);
  if (!r || id === null || version === null || pricingVersion === null) return null;
  if (reservationUpper === null || model === null) return null;
  return {
    id,
    version,
    pricingVersion,
    provider: readText(r.provider) ?? '',
    model,
    visionSupported: readBoolean(r.visionSupported) ?? false,
    reservationUpper,
  };
}

// A wallet whose numbers do not add up is not shown: a balance the user cannot trust is worse
// than none.
function readWallet(value: unknown): Wallet | null {
  const r = readRecord(value);
  const balance = readIndex(r?.balance);
  const frozen = readIndex(r?.frozen);
  const available = readIndex(r?.available);
  if (balance === null || frozen === null || available === null) return null;
  if (r?.currencyUnit !== 'micro_yuan' || frozen > balance || available !== balance - frozen)
    return null;
  return { balance, frozen, available };
}

export const readPaidOptions: ReplyReader<PaidOptions> = (reply) => {
  const r = readRecord(reply);
  const wallet = readWallet(r?.wallet);
  if (!r || !Array.isArray(r.models) || !wallet) return undefined;
  return { offers: readList(r.models).flatMap((m) => readOffer(m) ?? []), wallet };
};

export interface PendingCharge {
  requestId: string;
  pendingAmount: number | null;
  // Seconds; when the service settles the charge at the latest.
  reconcileBy: number | null;
}

// What a budget has spent and holds so far, as the status command reads it back.
export interface BudgetProgress {
  settled: number | null;
  frozen: number | null;
  callsUsed: number | null;
  blocked: boolean;
  requests: PendingCharge[];
}

export interface Budget {
  // What the user authorised.
  budgetId: string;
  limitAmount: number;
  progress: BudgetProgress;
}

export const readBudgetProgress: ReplyReader<BudgetProgress> = (reply) => {
  const r = readRecord(reply);
  if (!r) return undefined;
  return {
    settled: readIndex(r.settled),
    frozen: readIndex(r.frozen),
    callsUsed: readIndex(r.callsUsed),
    blocked: r.blocked === true,
    requests: readList(r.requests).flatMap((value) => {
      const entry = readRecord(value);
      const requestId = readId(entry?.requestId);
      if (!entry || requestId === null) return [];
      return [
        {
          requestId,
          pendingAmount: readIndex(entry.pendingAmount),
          reconcileBy: readIndex(entry.reconcileBy),
        },
      ];
    }),
  };
};

export const readBudget: ReplyReader<Budget> = (reply) => {
  const r = readRecord(reply);
  const budgetId = readId(r?.budgetId);
  const limitAmount = readPositive(r?.limitAmount);
  const progress = readBudgetProgress(reply);
  if (budgetId === null || limitAmount === null || !progress) return undefined;
  return { budgetId, limitAmount, progress };
};

// Whether the offer may be given a budget of `limit`: the wallet and the limit must each cover
// what one call of the offer may reserve.
export function budgetAffordable(offer: ModelOffer, wallet: Wallet, limit: number | null): boolean {
  return (
    limit !== null && wallet.available >= offer.reservationUpper && limit >= offer.reservationUpper
  );
}
