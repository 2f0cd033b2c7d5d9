import { describe, expect, it } from 'vitest';
import {
  grantLive,
  judgedWatermarks,
  readAiCallResult,
  readGrantStatus,
  readManifest,
} from './aiReplies';
import { noAi, reduceAi, type AiAction, type AiState } from './aiState';
import { formatYuan, parseYuan, yuanText } from './money';
import { sendOutlook } from './sendOutlook';
import { budgetAffordable, readBudget, readPaidOptions } from './paidReplies';

// An offer and a wallet as the shell writes them.
const offerReply = {
  id: 1,
  version: 3,
  pricingVersion: 2,
  provider: 'glm',
  model: 'glm-4v',
  visionSupported: true,
  maxInputTokens: 32768,
  maxOutputTokens: 4096,
  hitRate: 0,
  missRate: 2,
  outputRate: 8,
  reservationUpper: 500000,
};
const wallet = { balance: 20000000, frozen: 0, available: 20000000, currencyUnit: 'micro_yuan' };

function options(offers: unknown[] = [offerReply, { ...offerReply, id: 2, model: 'deepseek' }]) {
  const read = readPaidOptions({ models: offers, wallet });
  if (!read) throw new Error('the test options do not read');
  return read;
}

const analysis = { analysisId: 'analysis-1', artifactRevisionId: 'revision-1-1' };

const manifestReply = {
  planId: 'plan-1',
  ...analysis,
  taskId: 'task-1',
  pages: [0, 1],
  mode: 'review',
  imageCount: 2,
  candidateCount: 2,
  unreviewedCandidateCount: 0,
  bodyDigest: 'a'.repeat(64),
  requestDigest: 'b'.repeat(64),
  callsUsed: 0,
  maxCalls: 10,
  visionSupported: true,
};

function adviceReply(extra: Record<string, unknown> = {}) {
  return {
    planId: 'plan-1',
    ...analysis,
    requestDigest: 'b'.repeat(64),
    reviews: [
      {
        candidateId: 'c1',
        judgment: 'watermark',
        reason: 'r',
        supportingEvidenceIds: [],
        opposingEvidenceIds: [],
      },
      {
        candidateId: 'c2',
        judgment: 'not_watermark',
        reason: 'r',
        supportingEvidenceIds: [],
        opposingEvidenceIds: [],
      },
    ],
    unreviewedIds: [],
    discoveries: [],
    callsUsed: 1,
    maxCalls: 10,
    authorizesRemoval: false,
    ...extra,
  };
}

function play(actions: AiAction[], from: AiState = noAi) {
  return actions.reduce(reduceAi, from);
}

function budget(id = 'wm-1') {
  const read = readBudget({
    budgetId: id,
    limitAmount: 1000000,
    settled: 0,
    frozen: 0,
    callsUsed: 0,
    blocked: false,
    requests: [],
  });
  if (!read) throw new Error('the test budget does not read');
  return read;
}

describe('amounts in micro-yuan', () => {
  it.each([
    [20000000, '20.00 元'],
    [500000, '0.50 元'],
    [12345678, '12.35 元'],
    [5000, '0.01 元'],
    [236, '不足 0.01 元'],
    [100000001, '100.00 元'],
    [0, '0.00 元'],
  ])('shows %d micro-yuan as %s, in yuan and fen', (micro, text) => {
    expect(formatYuan(micro)).toBe(text);
  });

  it('rounds a bound the user must meet up to the fen', () => {
    expect([formatYuan(1234, 'up'), formatYuan(200000, 'up'), formatYuan(10001, 'up')]).toEqual([
      '0.01 元',
      '0.20 元',
      '0.02 元',
    ]);
  });

  it.each([
    ['0.5', 500000],
    ['12', 12000000],
    [' 3.000001 ', 3000001],
    ['0.0000001', null],
    ['0', null],
    ['-1', null],
    ['1e3', null],
    ['', null],
  ])('reads the typed yuan %j as %s micro-yuan', (text, micro) => {
    expect(parseYuan(text)).toBe(micro);
  });

  it('writes an amount back as the user would type it', () => {
    for (const micro of [500000, 20000000, 100000000, 1234])
      expect(parseYuan(yuanText(micro))).toBe(micro);
  });
});

describe('what sending the material will do', () => {
  const manifest = (candidateCount: number, unreviewedCandidateCount: number, mode = 'review') => {
    const read = readManifest({ ...manifestReply, candidateCount, unreviewedCandidateCount, mode });
    if (!read) throw new Error('the test manifest does not read');
    return read;
  };

  it.each([
    [manifest(1, 0), '发送后，AI 将判断 1 个候选是否为水印。', null],
    [
      manifest(3, 1, 'review_and_discover'),
      '发送后，AI 将判断 2 个候选是否为水印，并在 2 张页面图片中查找遗漏的水印。',
      '其中 1 个候选 AI 不会判断，请自行确认，不要当作可以去除。',
    ],
    [
      manifest(1, 1),
      '材料中没有可交给 AI 判断的候选，发送后不会得到判断。',
      '其中 1 个候选 AI 不会判断，请自行确认，不要当作可以去除。',
    ],
    [
      manifest(0, 0, 'review_and_discover'),
      '发送后，AI 只在 2 张页面图片中查找遗漏的水印，不判断候选。',
      null,
    ],
  ])('%#: says what will happen', (m, will, warning) => {
    expect(sendOutlook(m)).toEqual({ will, warning });
  });
});

describe('offers, wallet and budgets', () => {
  it('refuses a wallet whose numbers do not add up or are not in micro-yuan', () => {
    expect(readPaidOptions({ models: [], wallet })).toBeDefined();
    for (const broken of [
      { ...wallet, available: 19999999 },
      { ...wallet, frozen: 20000001, available: -1 },
      { ...wallet, currencyUnit: 'yuan' },
      { ...wallet, balance: 1.5 },
    ])
      expect(readPaidOptions({ models: [], wallet: broken })).toBeUndefined();
  });

  it('leaves out an offer without the ids a budget must name', () => {
    const read = options([
      offerReply,
      { ...offerReply, id: 0 },
      { ...offerReply, pricingVersion: '2' },
    ]);
    expect(read.offers.map((o) => o.id)).toEqual([1]);
  });

  it('offers a budget only when the wallet and the limit each cover one call', () => {
    const [offer] = options().offers;
    if (!offer) throw new Error('the test offer does not read');
    const rich = { balance: 600000, frozen: 0, available: 600000 };
    expect(budgetAffordable(offer, rich, 500000)).toBe(true);
    expect(budgetAffordable(offer, rich, 499999)).toBe(false);
    expect(budgetAffordable(offer, rich, null)).toBe(false);
    expect(budgetAffordable(offer, { ...rich, available: 499999 }, 1000000)).toBe(false);
  });
});

describe('the AI steps', () => {
  it('reads a model call whose advice is missing, but refuses one whose advice is broken', () => {
    expect(readAiCallResult({ cached: true, billedRequestId: null, advice: null })).toMatchObject({
      cached: true,
      advice: null,
    });
    expect(readAiCallResult({ cached: false, advice: { reviews: [] } })).toBeUndefined();
    const read = readAiCallResult({
      cached: false,
      billedRequestId: 'req-1',
      usage: { prompt_tokens: 10, completion_tokens: 5, total_tokens: 15 },
      advice: adviceReply({
        reviews: [
          { candidateId: 'c1', judgment: 'WATERMARK' },
          { candidateId: 'c2', judgment: 'uncertain' },
        ],
      }),
    });
    // A judgment of another spelling never counts as "watermark".
    expect(read?.advice?.reviews.map((r) => r.judgment)).toEqual(['uncertain']);
    expect(read?.usage?.totalTokens).toBe(15);
  });

  it('takes a plan and an advice only for the analysis on screen', () => {
    const manifest = readManifest(manifestReply);
    const other = readManifest({ ...manifestReply, artifactRevisionId: 'revision-1-2' });
    if (!manifest || !other) throw new Error('the test manifests do not read');
    const planned = play([
      { type: 'options', options: options() },
      { type: 'budget', budget: budget() },
      { type: 'planned', manifest: other, analysis },
    ]);
    expect(planned.manifest).toBeNull();

    const stale = readAiCallResult({
      cached: false,
      advice: adviceReply({ analysisId: 'analysis-0' }),
    });
    const fresh = readAiCallResult({ cached: false, advice: adviceReply() });
    if (!stale || !fresh) throw new Error('the test results do not read');
    const advised = play(
      [
        { type: 'planned', manifest, analysis },
        { type: 'result', result: stale, analysis },
      ],
      planned,
    );
    expect(advised.result).toBeNull();
    const taken = reduceAi(advised, { type: 'result', result: fresh, analysis });
    expect(taken.result?.advice && judgedWatermarks(taken.result.advice)).toEqual(['c1']);
  });

  it('voids what follows a change upstream', () => {
    const manifest = readManifest(manifestReply);
    if (!manifest) throw new Error('the test manifest does not read');
    const ready = play([
      { type: 'options', options: options() },
      { type: 'budget', budget: budget() },
      { type: 'planned', manifest, analysis },
    ]);
    expect(ready).toMatchObject({ offerId: 1, nextRound: 2 });

    // Reading the offers again keeps the chosen offer and its budget while it is still offered.
    expect(reduceAi(ready, { type: 'options', options: options() }).budget).not.toBeNull();
    const withdrawn = reduceAi(ready, {
      type: 'options',
      options: options([{ ...offerReply, id: 2 }]),
    });
    expect(withdrawn).toMatchObject({ offerId: 2, budget: null, manifest: null });

    expect(reduceAi(ready, { type: 'offer', offerId: 2 })).toMatchObject({
      budget: null,
      manifest: null,
    });
    // Another analysis starts its rounds over; the budget stays the user's.
    const reanalysed = reduceAi(ready, { type: 'analysis-changed' });
    expect(reanalysed).toMatchObject({ manifest: null, nextRound: 1 });
    expect(reanalysed.budget?.budgetId).toBe('wm-1');
    // A budget's status is taken only for the budget held.
    const progress = { settled: 5, frozen: 0, callsUsed: 1, blocked: false, requests: [] };
    expect(
      reduceAi(ready, { type: 'budget-progress', budgetId: 'wm-2', progress }).budget?.progress
        .settled,
    ).toBe(0);
  });

  it('asks for the consents again when what they were given for changes', () => {
    const manifest = readManifest(manifestReply);
    if (!manifest) throw new Error('the test manifest does not read');
    // The first look proposes the chosen offer's limit; a limit typed stays through a new look.
    const offered = play([{ type: 'options', options: options() }]);
    expect(offered.limitText).toBe('0.5');
    const typed = play([{ type: 'limit-text', text: '2' }], offered);
    expect(play([{ type: 'options', options: options() }], typed).limitText).toBe('2');

    // The fee consent holds for the limit typed and the offer chosen, not after either changes.
    const agreed = play([{ type: 'fee-confirmed', confirmed: true }], typed);
    expect(play([{ type: 'limit-text', text: '3' }], agreed).feeConfirmed).toBe(false);
    const other = play([{ type: 'offer', offerId: 2 }], agreed);
    expect([other.feeConfirmed, other.limitText]).toEqual([false, '0.5']);

    // The send consent holds for one plan of one analysis.
    const sending = play(
      [
        { type: 'budget', budget: budget() },
        { type: 'planned', manifest, analysis },
        { type: 'send-confirmed', confirmed: true },
      ],
      agreed,
    );
    expect([sending.sendConfirmed, sending.feeConfirmed]).toEqual([true, false]);
    for (const change of [
      { type: 'planned', manifest, analysis },
      { type: 'planned', manifest, analysis: { ...analysis, analysisId: 'analysis-2' } },
      { type: 'analysis-changed' },
      { type: 'budget', budget: budget('wm-2') },
    ] as AiAction[])
      expect(reduceAi(sending, change).sendConfirmed).toBe(false);
  });

  it('follows a grant only while the agent may still use it', () => {
    const status = (state: string, revoked = false) =>
      readGrantStatus({
        grantId: 'a'.repeat(32),
        analysisId: null,
        artifactRevisionId: null,
        state,
        revoked,
        expiresInSeconds: 300,
        maxPaidCalls: 1,
      });
    expect(status('granted')).toBeUndefined();
    const live = ['pending', 'assigned', 'sending'];
    for (const state of [...live, 'complete', 'failed', 'revoked', 'expired']) {
      const read = status(state);
      expect(read && grantLive(read)).toBe(live.includes(state));
    }
    // Revoked while the call was under way: over, although its state still says "sending".
    const revoked = status('sending', true);
    expect(revoked && grantLive(revoked)).toBe(false);
  });
});
