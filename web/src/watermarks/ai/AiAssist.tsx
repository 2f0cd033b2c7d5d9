// AI help in choosing the marks to remove: the user picks a model offer and authorises a fee
// budget for it, the engine prepares the material of the analysis on screen, and one metered model
// call (made here, or handed to the agent's next chat through a grant) reviews the candidates.
// The advice only marks candidates in the list; what is removed stays the user's choice.
import { useCallback, useEffect, useReducer, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import type { DocumentCaller } from '../../documents/types';
import { errorMessage } from '../../errors/messages';
import { useCommandAction } from '../../panels/useCommandAction';
import { useLatest } from '../../panels/useLatest';
import {
  adviceFits,
  grantLive,
  judgedWatermarks,
  readAiCallResult,
  readGrantStatus,
  readManifest,
  type Advice,
  type GrantStatus,
} from './aiReplies';
import { chosenOffer, MAX_ROUNDS, noAi, reduceAi, type AnalysisRef } from './aiState';
import { newBudgetId, newHexId } from './ids';
import { formatYuan, parseYuan, yuanText } from './money';
import { budgetAffordable, readBudget, readBudgetProgress, readPaidOptions } from './paidReplies';
import { Row } from '../shared/Row';
import { RechargeDialog } from './RechargeDialog';
import './ai.css';

export interface AiAssistProps {
  sessionId: string;
  call: DocumentCaller;
  analysis: AnalysisRef;
  // The 0-based pages whose candidates the plan takes, at most five.
  pages: number[];
  locked: boolean;
  ensureSignedIn: () => Promise<boolean>;
  onAdvice: (advice: Advice | null) => void;
  onChoose: (candidateIds: string[]) => void;
}

// The engine takes at most this many pages into one plan.
export const PLAN_PAGE_LIMIT = 5;

// How often a grant the agent may still use is asked after.
const GRANT_FOLLOW_MS = 2000;

const GRANT_TEXT: Readonly<Record<GrantStatus['state'], string>> = {
  pending: '等待助手在下一次对话中使用',
  assigned: '助手已接手，等待调用模型',
  sending: '助手正在调用模型',
  complete: '助手已完成调用',
  failed: '助手调用模型失败',
  revoked: '已撤销',
  expired: '已过期，未被使用',
};

function pagesText(pages: number[]): string {
  return pages.map((p) => p + 1).join('、');
}

function revokeGrant(sessionId: string, grantId: string) {
  return invoke('watermark_ai_agent_grant_status', readGrantStatus, {
    sessionId,
    grantId,
    revoke: true,
  });
}

export function AiAssist(props: AiAssistProps) {
  const { sessionId, call, analysis, pages, onAdvice } = props;
  const { run, busy, error, setError } = useCommandAction(call);
  const [state, dispatch] = useReducer(reduceAi, noAi);
  const [limitText, setLimitText] = useState('');
  const [feeConfirmed, setFeeConfirmed] = useState(false);
  const [mode, setMode] = useState<'review' | 'review_and_discover'>('review');
  const [goal, setGoal] = useState('找出页面中的水印');
  const [keepText, setKeepText] = useState('');
  const [sendConfirmed, setSendConfirmed] = useState(false);
  const [recharging, setRecharging] = useState(false);
  const offer = chosenOffer(state);
  const { options, budget, manifest, result, grant } = state;
  const locked = props.locked || busy;
  // A step that appears is brought into view: it lands below the fold of the narrow pane.
  const reveal = useCallback((step: HTMLElement | null) => {
    step?.scrollIntoView({ block: 'nearest' });
  }, []);

  // A grant the agent may still use is withdrawn when the user leaves: the panel closes, or the
  // analysis it was made for gives way to another.
  const live = grant !== null && grantLive(grant) ? grant : null;
  const leaving = useLatest({ sessionId, live });
  useEffect(
    () => () => {
      const { live: held, sessionId: session } = leaving.current;
      if (held) revokeGrant(session, held.grantId).catch(() => undefined);
    },
    [leaving, analysis.analysisId, analysis.artifactRevisionId],
  );
  useEffect(() => {
    dispatch({ type: 'analysis-changed' });
    setSendConfirmed(false);
  }, [analysis.analysisId, analysis.artifactRevisionId]);

  // The advice marks the list while it speaks of the analysis on screen.
  const advice = result?.advice && adviceFits(result.advice, analysis) ? result.advice : null;
  useEffect(() => onAdvice(advice), [advice, onAdvice]);
  useEffect(() => () => onAdvice(null), [onAdvice]);

  // A grant in use is followed until it is over.
  const liveId = live?.grantId ?? null;
  useEffect(() => {
    if (liveId === null) return undefined;
    let stopped = false;
    const timer = window.setInterval(() => {
      call('watermark_ai_agent_grant_status', readGrantStatus, {
        sessionId,
        grantId: liveId,
        revoke: false,
      }).then(
        (status) => {
          if (!stopped && status) dispatch({ type: 'grant', grant: status });
        },
        (failure: unknown) => {
          if (stopped) return;
          stopped = true;
          window.clearInterval(timer);
          setError(failure);
        },
      );
    }, GRANT_FOLLOW_MS);
    return () => {
      stopped = true;
      window.clearInterval(timer);
    };
  }, [call, sessionId, liveId, setError]);

  const loadOptions = async () => {
    const read = await run('watermark_paid_options', readPaidOptions, {});
    if (!read) return;
    dispatch({ type: 'options', options: read });
    const first = read.offers.find((o) => o.id === state.offerId) ?? read.offers[0];
    if (first && limitText === '') setLimitText(yuanText(first.reservationUpper));
  };

  const start = async () => {
    if (await props.ensureSignedIn()) await loadOptions();
  };

  const chooseOffer = (id: number) => {
    dispatch({ type: 'offer', offerId: id });
    const next = options?.offers.find((o) => o.id === id);
    if (next) setLimitText(yuanText(next.reservationUpper));
    setFeeConfirmed(false);
  };

  const limit = parseYuan(limitText);
  const affordable =
    offer !== null && options !== null && budgetAffordable(offer, options.wallet, limit);

  const authorize = async () => {
    if (!offer || limit === null || !feeConfirmed) return;
    const read = await run('watermark_paid_authorize', readBudget, {
      request: {
        budgetId: newBudgetId(),
        configId: offer.id,
        version: offer.version,
        pricingVersion: offer.pricingVersion,
        limitAmount: limit,
        confirmed: true,
      },
    });
    if (!read) return;
    dispatch({ type: 'budget', budget: read });
    setFeeConfirmed(false);
    setSendConfirmed(false);
  };

  const refreshBudget = async () => {
    if (!budget) return;
    const progress = await run('watermark_paid_status', readBudgetProgress, {
      budgetId: budget.budgetId,
    });
    if (progress) dispatch({ type: 'budget-progress', budgetId: budget.budgetId, progress });
  };

  const prepare = async () => {
    if (!offer || !budget || goal.trim() === '' || pages.length === 0) return;
    if (state.nextRound > MAX_ROUNDS) return;
    const read = await run('watermark_ai_prepare', readManifest, {
      sessionId,
      request: {
        analysisId: analysis.analysisId,
        configId: offer.id,
        version: offer.version,
        pricingVersion: offer.pricingVersion,
        pages,
        mode,
        goal,
        keepRequirements: keepText,
        roundId: state.nextRound,
      },
    });
    if (!read) return;
    dispatch({ type: 'planned', manifest: read, analysis });
    setSendConfirmed(false);
  };

  const send = async () => {
    if (!manifest || !budget || !sendConfirmed) return;
    const read = await run('watermark_ai_send', readAiCallResult, {
      sessionId,
      request: { planId: manifest.planId, budgetId: budget.budgetId, confirmed: true },
    });
    if (!read) return;
    // The budget's spending is read first, so that the advice shown last is not pushed out of
    // view by it.
    await refreshBudget();
    dispatch({ type: 'result', result: read, analysis });
  };

  const delegate = async () => {
    if (!manifest || !budget || !sendConfirmed) return;
    const read = await run('watermark_ai_agent_grant', readGrantStatus, {
      sessionId,
      request: {
        grantId: newHexId(),
        planId: manifest.planId,
        budgetId: budget.budgetId,
        confirmed: true,
      },
    });
    if (read) dispatch({ type: 'grant', grant: read });
  };

  const withdraw = async () => {
    if (!grant) return;
    const read = await run('watermark_ai_agent_grant_status', readGrantStatus, {
      sessionId,
      grantId: grant.grantId,
      revoke: true,
    });
    if (read) dispatch({ type: 'grant', grant: read });
  };

  const closeRecharge = () => {
    setRecharging(false);
    void loadOptions();
  };

  if (!options)
    return (
      <section className="wm-section" data-ai-assist="off">
        <div className="ai-head">
          <span className="wm-label">AI 辅助</span>
          <button
            type="button"
            className="button"
            data-action="ai-start"
            disabled={locked}
            onClick={() => void start()}
          >
            使用 AI 辅助判断
          </button>
        </div>
        <p className="wm-note">AI 可判断候选是否为水印，按次计费，发送前需要您确认费用。</p>
        {error !== null && <p className="wm-note error">{errorMessage(error)}</p>}
      </section>
    );

  const wallet = options.wallet;
  const reviews = advice?.reviews ?? [];
  const count = (judgment: string) => reviews.filter((r) => r.judgment === judgment).length;
  const watermarkIds = advice ? judgedWatermarks(advice) : [];
  return (
    <section className="wm-section ai-assist" data-ai-assist="on">
      <Row label="余额">
        <span className="ai-amount" data-ai-available={wallet.available}>
          可用 {formatYuan(wallet.available)}
        </span>
        <button
          type="button"
          className="removal-link"
          data-action="ai-recharge"
          disabled={locked}
          onClick={() => setRecharging(true)}
        >
          充值
        </button>
      </Row>
      {wallet.frozen > 0 && (
        <p className="wm-note">其中 {formatYuan(wallet.frozen)} 正被进行中的调用占用。</p>
      )}
      {options.offers.length === 0 ? (
        <p className="wm-note warn">暂无可用的 AI 模型。</p>
      ) : (
        <Row label="模型">
          <select
            className="wm-select"
            aria-label="AI 模型"
            data-ai-field="offer"
            value={state.offerId ?? ''}
            disabled={locked}
            onChange={(e) => chooseOffer(Number(e.target.value))}
          >
            {options.offers.map((o) => (
              <option key={o.id} value={o.id}>
                {o.model}
              </option>
            ))}
          </select>
        </Row>
      )}
      {offer && (
        <p className="wm-note">
          每次调用预计最多 {formatYuan(offer.reservationUpper)}
          {offer.visionSupported ? '，可查看页面图片。' : '，只读取文字，不看页面图片。'}
        </p>
      )}
      {offer && !budget && (
        <div className="ai-step" data-ai-step="budget">
          <Row label="费用上限">
            <span className="wm-number">
              <input
                type="text"
                inputMode="decimal"
                aria-label="费用上限（元）"
                data-ai-field="limit"
                value={limitText}
                disabled={locked}
                onChange={(e) => {
                  setLimitText(e.target.value);
                  setFeeConfirmed(false);
                }}
              />
              <span className="wm-unit">元</span>
            </span>
          </Row>
          {wallet.available < offer.reservationUpper ? (
            <p className="wm-note warn">余额不足以支付一次调用，请先充值。</p>
          ) : (
            limit !== null &&
            limit < offer.reservationUpper && (
              <p className="wm-note warn">上限至少为 {formatYuan(offer.reservationUpper)}。</p>
            )
          )}
          {limit === null && limitText !== '' && (
            <p className="wm-note warn">请输入以元为单位的金额，最多六位小数。</p>
          )}
          <label className="wm-check ai-confirm">
            <input
              type="checkbox"
              data-ai-field="fee-confirmed"
              checked={feeConfirmed}
              disabled={locked || !affordable}
              onChange={(e) => setFeeConfirmed(e.target.checked)}
            />
            同意本次任务最多花费 {limit !== null ? formatYuan(limit) : '—'}
          </label>
          <div className="wm-actions">
            <button
              type="button"
              className="button primary"
              data-action="ai-authorize"
              disabled={locked || !affordable || !feeConfirmed}
              onClick={() => void authorize()}
            >
              授权费用
            </button>
          </div>
        </div>
      )}
      {budget && (
        <div className="ai-step" data-ai-step="plan" data-ai-budget={budget.budgetId}>
          <p className="wm-note">
            已授权上限 {formatYuan(budget.limitAmount)}
            {budget.progress.settled !== null && `，已结算 ${formatYuan(budget.progress.settled)}`}
            {budget.progress.frozen !== null &&
              budget.progress.frozen > 0 &&
              `，占用 ${formatYuan(budget.progress.frozen)}`}
            {budget.progress.callsUsed !== null && `，已调用 ${budget.progress.callsUsed} 次`}。
            <button
              type="button"
              className="removal-link"
              data-action="ai-budget-refresh"
              disabled={locked}
              onClick={() => void refreshBudget()}
            >
              刷新
            </button>
          </p>
          {budget.progress.requests.length > 0 && (
            <p className="wm-note">{budget.progress.requests.length} 笔费用正在核对。</p>
          )}
          {budget.progress.blocked && <p className="wm-note warn">此预算已停用，请重新授权。</p>}
          <Row label="方式">
            <select
              className="wm-select"
              aria-label="AI 判断的方式"
              data-ai-field="mode"
              value={mode}
              disabled={locked}
              onChange={(e) => setMode(e.target.value as typeof mode)}
            >
              <option value="review">只判断候选</option>
              <option value="review_and_discover">判断并查找遗漏</option>
            </select>
          </Row>
          <Row label="要求">
            <input
              type="text"
              className="wm-text"
              aria-label="要 AI 找出的内容"
              maxLength={2000}
              value={goal}
              disabled={locked}
              onChange={(e) => setGoal(e.target.value)}
            />
          </Row>
          <Row label="保留">
            <input
              type="text"
              className="wm-text"
              aria-label="要保留的内容"
              placeholder="例如 页眉中的公司名称"
              maxLength={2000}
              value={keepText}
              disabled={locked}
              onChange={(e) => setKeepText(e.target.value)}
            />
          </Row>
          <div className="ai-line">
            <span className="wm-note">发送第 {pagesText(pages)} 页的候选</span>
            <button
              type="button"
              className="button"
              data-action="ai-prepare"
              disabled={
                locked || goal.trim() === '' || pages.length === 0 || state.nextRound > MAX_ROUNDS
              }
              onClick={() => void prepare()}
            >
              {manifest ? '重新准备' : '准备材料'}
            </button>
          </div>
          {state.nextRound > MAX_ROUNDS && (
            <p className="wm-note warn">本次分析的 AI 判断次数已用完，请重新分析。</p>
          )}
        </div>
      )}
      {manifest && budget && (
        <div
          key={manifest.planId}
          ref={reveal}
          className="ai-step"
          data-ai-step="send"
          data-ai-plan={manifest.planId}
        >
          <p className="wm-note">
            准备的材料含 {manifest.candidateCount ?? '—'} 个候选
            {manifest.imageCount !== null && manifest.imageCount > 0
              ? `、${manifest.imageCount} 张页面图片`
              : ''}
            {manifest.callsUsed !== null &&
              manifest.maxCalls !== null &&
              `，已调用 ${manifest.callsUsed}/${manifest.maxCalls} 次`}
            。
          </p>
          {manifest.unreviewedCandidateCount !== null && manifest.unreviewedCandidateCount > 0 && (
            <p className="wm-note warn">
              {manifest.unreviewedCandidateCount} 个候选不会交给 AI 判断，请自行确认。
            </p>
          )}
          <label className="wm-check ai-confirm">
            <input
              type="checkbox"
              data-ai-field="send-confirmed"
              checked={sendConfirmed}
              disabled={locked}
              onChange={(e) => setSendConfirmed(e.target.checked)}
            />
            确认发送以上材料，费用从已授权的预算中支付
          </label>
          <div className="wm-actions">
            <button
              type="button"
              className="button"
              data-action="ai-grant"
              disabled={locked || !sendConfirmed || live !== null}
              onClick={() => void delegate()}
            >
              交给助手
            </button>
            <button
              type="button"
              className="button primary"
              data-action="ai-send"
              disabled={locked || !sendConfirmed}
              onClick={() => void send()}
            >
              发送给 AI
            </button>
          </div>
        </div>
      )}
      {result && (
        <div
          key={result.billedRequestId ?? 'cached'}
          ref={reveal}
          className="ai-step"
          data-ai-result={advice ? reviews.length : 'none'}
        >
          {advice ? (
            <p className="wm-note">
              AI 判断 {count('watermark')} 处为水印、{count('not_watermark')} 处不是、
              {count('uncertain')} 处不确定
              {advice.unreviewedIds.length > 0 &&
                `，${advice.unreviewedIds.length} 处未判断（请自行确认）`}
              {advice.discoveries.length > 0 &&
                `，另指出 ${advice.discoveries.length} 处可能遗漏的区域`}
              {advice.callsUsed !== null &&
                advice.maxCalls !== null &&
                `；本计划已调用 ${advice.callsUsed}/${advice.maxCalls} 次`}
              。
            </p>
          ) : (
            <p className="wm-note">AI 没有给出建议。</p>
          )}
          <p className="wm-note">
            {result.cached
              ? '沿用了此前的建议，未再次计费。'
              : result.usage
                ? `本次用量 ${result.usage.totalTokens} 个 token。`
                : '本次调用已计费。'}
            AI 建议仅供参考，去除哪些由您决定。
          </p>
          {watermarkIds.length > 0 && (
            <div className="wm-actions">
              <button
                type="button"
                className="button"
                data-action="ai-choose"
                disabled={locked}
                onClick={() => props.onChoose(watermarkIds)}
              >
                选中 AI 判断为水印的（{watermarkIds.length}）
              </button>
            </div>
          )}
        </div>
      )}
      {grant && (
        <div
          key={grant.grantId}
          ref={reveal}
          className="ai-step ai-line"
          data-ai-grant-state={grant.revoked ? 'revoked' : grant.state}
        >
          <span className="wm-note">
            助手授权：{GRANT_TEXT[grant.revoked ? 'revoked' : grant.state]}
            {live?.state === 'pending' && `（${live.expiresInSeconds} 秒内有效）`}
          </span>
          {live ? (
            <button
              type="button"
              className="button"
              data-action="ai-grant-revoke"
              disabled={busy}
              onClick={() => void withdraw()}
            >
              撤销
            </button>
          ) : (
            grant.state === 'complete' &&
            !grant.revoked && (
              <button
                type="button"
                className="button"
                data-action="ai-grant-result"
                disabled={locked}
                onClick={() => void send()}
              >
                查看建议
              </button>
            )
          )}
        </div>
      )}
      {error !== null && <p className="wm-note error">{errorMessage(error)}</p>}
      {recharging && <RechargeDialog onClose={closeRecharge} />}
    </section>
  );
}
