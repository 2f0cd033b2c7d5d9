// The answers of the watermark-removal steps (editor_watermark_command) as the workspace reads
// them: an analysis and its candidates, a sample draft and the confirmed sample, a search for
// similar marks, the kept set's new revision, a confirmed selection and a prepared removal. Each
// reader insists on the ids and revisions the next step must send back.
import {
  readBoolean,
  readId,
  readIndex,
  readList,
  readRect,
  readRecord,
  readText,
  readTexts,
  type ReplyReader,
} from '../../bridge/replyReader';
import { issueText, readPreviewReply } from '../../documents/replies';
import type { PdfRect } from '../../bridge/pdfRect';

export interface Candidate {
  candidateId: string;
  pageIndex: number;
  kind: string;
  classification: string;
  contentPreview: string | null;
  bbox: PdfRect | null;
  // The engine's protections forbid removing it; nothing here can lift that.
  removalBlocked: boolean;
  sampleEligible: boolean;
  protectionHits: string[];
}

export interface AnalysisCoverage {
  complete: boolean;
  failedPages: number[];
  unsupportedPages: number[];
}

export interface AnalysisPage {
  analysisId: string;
  artifactRevisionId: string;
  protectionRevision: number;
  total: number;
  items: Candidate[];
  // Null when there is no further page.
  nextOffset: number | null;
  coverage: AnalysisCoverage;
}

function readCandidate(value: unknown): Candidate | null {
  const r = readRecord(value);
  const candidateId = readId(r?.candidateId);
  const pageIndex = readIndex(r?.pageIndex);
  if (!r || candidateId === null || pageIndex === null) return null;
  return {
    candidateId,
    pageIndex,
    kind: readText(r.kind) ?? '',
    classification: readText(r.classification) ?? '',
    contentPreview: readText(r.contentPreview),
    bbox: readRect(r.bbox),
    // An unknown protection state is never read as "may be removed".
    removalBlocked: readBoolean(r.removalBlocked) ?? true,
    sampleEligible: readBoolean(r.sampleEligible) ?? false,
    protectionHits: readTexts(r.protectionHits),
  };
}

function pageNumbersOf(value: unknown, key: 'pageIndex' | null): number[] {
  return readList(value).flatMap((item) => {
    const n = key === null ? readIndex(item) : readIndex(readRecord(item)?.[key]);
    return n === null ? [] : [n];
  });
}

export const readAnalysisPage: ReplyReader<AnalysisPage> = (reply) => {
  const r = readRecord(reply);
  const analysisId = readId(r?.analysisId);
  const artifactRevisionId = readId(r?.artifactRevisionId);
  const protectionRevision = readIndex(r?.protectionRevision);
  const total = readIndex(r?.total);
  if (!r || analysisId === null || artifactRevisionId === null) return undefined;
  if (protectionRevision === null || total === null || !Array.isArray(r.items)) return undefined;
  const coverage = readRecord(r.coverage);
  return {
    analysisId,
    artifactRevisionId,
    protectionRevision,
    total,
    items: readList(r.items).flatMap((item) => readCandidate(item) ?? []),
    nextOffset: readIndex(r.nextOffset),
    coverage: {
      // Coverage that does not say it is complete is not.
      complete: readBoolean(coverage?.complete) ?? false,
      failedPages: pageNumbersOf(coverage?.failedPages, 'pageIndex'),
      unsupportedPages: pageNumbersOf(coverage?.unsupportedPages, 'pageIndex'),
    },
  };
};

export interface SeedDraft {
  draftId: string;
  draftRevision: number;
  sourceCount: number | null;
  members: { text: string | null; kind: string; pageIndex: number | null }[];
}

export const readSeedDraft: ReplyReader<SeedDraft> = (reply) => {
  const r = readRecord(reply);
  const draftId = readId(r?.draftId);
  const draftRevision = readIndex(r?.draftRevision);
  if (!r || draftId === null || draftRevision === null) return undefined;
  return {
    draftId,
    draftRevision,
    sourceCount: readIndex(r.sourceCount),
    members: readList(r.members).flatMap((value) => {
      const m = readRecord(value);
      if (!m) return [];
      return [
        { text: readText(m.text), kind: readText(m.kind) ?? '', pageIndex: readIndex(m.pageIndex) },
      ];
    }),
  };
};

export interface Seed {
  seedId: string;
  seedRevision: number;
}

export const readSeed: ReplyReader<Seed> = (reply) => {
  const r = readRecord(reply);
  const seedId = readId(r?.seedId);
  const seedRevision = readIndex(r?.seedRevision);
  return seedId === null || seedRevision === null ? undefined : { seedId, seedRevision };
};

export interface SimilarMatch {
  candidateId: string;
  pageIndex: number;
  protected: boolean;
}

export interface SimilarPage {
  searchId: string;
  total: number;
  nextOffset: number | null;
  coverageComplete: boolean;
  items: SimilarMatch[];
}

export const readSimilarPage: ReplyReader<SimilarPage> = (reply) => {
  const r = readRecord(reply);
  const searchId = readId(r?.searchId);
  const total = readIndex(r?.total);
  if (!r || searchId === null || total === null || !Array.isArray(r.items)) return undefined;
  return {
    searchId,
    total,
    nextOffset: readIndex(r.nextOffset),
    coverageComplete: readBoolean(r.coverageComplete) ?? false,
    items: readList(r.items).flatMap((value) => {
      const m = readRecord(value);
      const candidateId = readId(m?.candidateId);
      const pageIndex = readIndex(m?.pageIndex);
      if (!m || candidateId === null || pageIndex === null) return [];
      return [{ candidateId, pageIndex, protected: readTexts(m.protectionHits).length > 0 }];
    }),
  };
};

// The kept set's new revision; earlier selections and removals are void from now on.
export const readKeeps: ReplyReader<number> = (reply) =>
  readIndex(readRecord(reply)?.protectionRevision) ?? undefined;

export interface Selection {
  selectionId: string;
  targetCount: number | null;
}

export const readSelection: ReplyReader<Selection> = (reply) => {
  const r = readRecord(reply);
  const selectionId = readId(r?.selectionId);
  if (!r || selectionId === null) return undefined;
  return { selectionId, targetCount: readIndex(r.targetCount) };
};

export interface PreparedRemoval {
  previewId: string;
  confirmationToken: string;
  fileSize: number | null;
  // "pass" or "pass_with_warning".
  verificationStatus: string;
  issues: string[];
  targetCount: number | null;
}

export const readPreparedRemoval: ReplyReader<PreparedRemoval> = (reply) => {
  const preview = readPreviewReply(reply);
  const r = readRecord(reply);
  const confirmationToken = readId(r?.confirmationToken);
  if (!preview || !r || confirmationToken === null) return undefined;
  return {
    previewId: preview.previewId,
    confirmationToken,
    fileSize: preview.fileSize ?? null,
    verificationStatus: preview.verificationStatus,
    issues: preview.issues.map(issueText).filter((text) => text !== ''),
    targetCount: readIndex(r.targetCount),
  };
};
