// The answers of the watermark-AI stages: the plan the engine prepared (watermark_ai_prepare), the
// outcome of one metered model call with the advice the engine accepted (watermark_ai_send), and
// the status of a grant that lets the agent make that call (watermark_ai_agent_grant and its
// status command).
import {
  readBoolean,
  readId,
  readIndex,
  readList,
  readOneOf,
  readRecord,
  readText,
  readTexts,
  type ReplyReader,
} from '../../bridge/replyReader';

export interface Manifest {
  planId: string;
  analysisId: string;
  artifactRevisionId: string;
  pages: number[];
  mode: string;
  imageCount: number | null;
  candidateCount: number | null;
  // Candidates the model will not see: never to be read as safe to remove.
  unreviewedCandidateCount: number | null;
  callsUsed: number | null;
  maxCalls: number | null;
  visionSupported: boolean;
}

// What a plan and its advice are bound to: the plan, the analysis and the document revision.
function readPlanBinding(r: Record<string, unknown>) {
  const planId = readId(r.planId);
  const analysisId = readId(r.analysisId);
  const artifactRevisionId = readId(r.artifactRevisionId);
  if (planId === null || analysisId === null || artifactRevisionId === null) return null;
  return { planId, analysisId, artifactRevisionId };
}

export const readManifest: ReplyReader<Manifest> = (reply) => {
  const r = readRecord(reply);
  const binding = r && readPlanBinding(r);
  if (!r || !binding) return undefined;
  return {
    ...binding,
    pages: readList(r.pages).flatMap((p) => readIndex(p) ?? []),
    mode: readText(r.mode) ?? '',
    imageCount: readIndex(r.imageCount),
    candidateCount: readIndex(r.candidateCount),
    unreviewedCandidateCount: readIndex(r.unreviewedCandidateCount),
    callsUsed: readIndex(r.callsUsed),
    maxCalls: readIndex(r.maxCalls),
    visionSupported: readBoolean(r.visionSupported) ?? false,
  };
};

const JUDGMENTS = ['watermark', 'not_watermark', 'uncertain'] as const;

export type Judgment = (typeof JUDGMENTS)[number];

export interface Review {
  candidateId: string;
  judgment: Judgment;
  reason: string;
}

export interface Discovery {
  pageIndex: number | null;
  status: string;
  reason: string;
}

export interface Advice {
  planId: string;
  analysisId: string;
  artifactRevisionId: string;
  reviews: Review[];
  unreviewedIds: string[];
  discoveries: Discovery[];
  callsUsed: number | null;
  maxCalls: number | null;
}

function readReview(value: unknown): Review | null {
  const r = readRecord(value);
  const candidateId = readId(r?.candidateId);
  const judgment = readOneOf(r?.judgment, JUDGMENTS);
  if (!r || candidateId === null || judgment === null) return null;
  return { candidateId, judgment, reason: readText(r.reason) ?? '' };
}

// The advice of one model answer. A review of a judgment this screen does not know is left out,
// so that it can never count as "watermark".
function readAdvice(value: unknown): Advice | null {
  const r = readRecord(value);
  const binding = r && readPlanBinding(r);
  if (!r || !binding) return null;
  return {
    ...binding,
    reviews: readList(r.reviews).flatMap((v) => readReview(v) ?? []),
    unreviewedIds: readTexts(r.unreviewedIds),
    discoveries: readList(r.discoveries).flatMap((v) => {
      const d = readRecord(v);
      if (!d) return [];
      return [
        {
          pageIndex: readIndex(d.page_index),
          status: readText(d.status) ?? '',
          reason: readText(d.reason) ?? '',
        },
      ];
    }),
    callsUsed: readIndex(r.callsUsed),
    maxCalls: readIndex(r.maxCalls),
  };
}

// The candidates an advice judged to be watermarks.
export function judgedWatermarks(advice: Advice): string[] {
  return advice.reviews.filter((r) => r.judgment === 'watermark').map((r) => r.candidateId);
}

export interface TokenUsage {
  promptTokens: number;
  completionTokens: number;
  totalTokens: number;
}

export interface AiCallResult {
  // An answer held from an earlier call: nothing was charged again.
  cached: boolean;
  billedRequestId: string | null;
  usage: TokenUsage | null;
  advice: Advice | null;
}

function readUsage(value: unknown): TokenUsage | null {
  const r = readRecord(value);
  const promptTokens = readIndex(r?.prompt_tokens);
  const completionTokens = readIndex(r?.completion_tokens);
  const totalTokens = readIndex(r?.total_tokens);
  if (promptTokens === null || completionTokens === null || totalTokens === null) return null;
  return { promptTokens, completionTokens, totalTokens };
}

export const readAiCallResult: ReplyReader<AiCallResult> = (reply) => {
  const r = readRecord(reply);
  const cached = readBoolean(r?.cached);
  if (!r || cached === null) return undefined;
  // An advice that is there but does not read is a broken answer, not "no advice".
  const advice = r.advice === null || r.advice === undefined ? null : readAdvice(r.advice);
  if (advice === null && r.advice !== null && r.advice !== undefined) return undefined;
  return {
    cached,
    billedRequestId: readId(r.billedRequestId),
    usage: readUsage(r.usage),
    advice,
  };
};

// Whether an advice speaks of the analysis on screen: one of an earlier analysis or another
// revision of the document is not shown.
export function adviceFits(
  advice: Advice,
  analysis: { analysisId: string; artifactRevisionId: string },
): boolean {
  return (
    advice.analysisId === analysis.analysisId &&
    advice.artifactRevisionId === analysis.artifactRevisionId
  );
}

const GRANT_STATES = [
  'pending',
  'assigned',
  'sending',
  'complete',
  'failed',
  'revoked',
  'expired',
] as const;

export type GrantState = (typeof GRANT_STATES)[number];

export interface GrantStatus {
  grantId: string;
  state: GrantState;
  revoked: boolean;
  expiresInSeconds: number;
  analysisId: string | null;
  artifactRevisionId: string | null;
}

export const readGrantStatus: ReplyReader<GrantStatus> = (reply) => {
  const r = readRecord(reply);
  const grantId = readId(r?.grantId);
  const state = readOneOf(r?.state, GRANT_STATES);
  const revoked = readBoolean(r?.revoked);
  if (!r || grantId === null || state === null) return undefined;
  if (revoked === null) return undefined;
  return {
    grantId,
    state,
    revoked,
    expiresInSeconds: readIndex(r.expiresInSeconds) ?? 0,
    analysisId: readText(r.analysisId),
    artifactRevisionId: readText(r.artifactRevisionId),
  };
};

// A grant the agent may still use, or is using: it is followed, and withdrawn when the user
// leaves. A revoked one is over whatever its state says.
export function grantLive(status: GrantStatus): boolean {
  return (
    !status.revoked &&
    (status.state === 'pending' || status.state === 'assigned' || status.state === 'sending')
  );
}
