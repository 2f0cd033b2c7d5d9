// Unknown characters of a text source: the codes an inspection found, the repair's request and
// whether its preview may be committed. Also the source text check, which asks whether a source
// can be written again in its own font.
import { readList, readRecord, readText } from './replyFields';

export interface SourceRef {
  pageIndex: number;
  sourceId: string;
  // The revision of the listing the source came from, never the artifact revision.
  revision: string;
}

export interface Inspection {
  artifactRevisionId: string;
  sourceId: string;
  operandCount: number;
  // Each distinct code once, in the order first met.
  codes: string[];
  codeCount: number;
}

export interface VerificationIssue {
  code: string;
  severity: string;
  description: string;
}

export interface UnicodePreview {
  previewId: string;
  fileSize?: number;
  verificationStatus: string;
  issues: VerificationIssue[];
}

export interface FontChoice {
  assetId: string;
  family: string;
}

export interface SourceCheck {
  ready: boolean;
  reasonCode: string;
  message: string;
  missingCharacters: string[];
  matchingFont: string | null;
}

export function readInspection(reply: unknown): Inspection | null {
  const r = readRecord(reply);
  const sourceId = readText(r?.sourceId);
  if (!r || !sourceId) return null;
  const operands = readList(r.codesByOperand).map((op) =>
    readList(op).filter((c): c is string => typeof c === 'string'),
  );
  const all = operands.flat();
  return {
    artifactRevisionId: readText(r.artifactRevisionId) ?? '',
    sourceId,
    operandCount: operands.length,
    codes: [...new Set(all)],
    codeCount: all.length,
  };
}

export function previewRequest(source: SourceRef, text: string, fontAssetId: string) {
  return {
    page: source.pageIndex,
    sourceId: source.sourceId,
    revision: source.revision,
    text,
    fontAssetId,
  };
}

export function readUnicodePreview(reply: unknown): UnicodePreview | null {
  const r = readRecord(reply);
  const previewId = readText(r?.previewId);
  if (!r || !previewId) return null;
  const issues = readList(r.verificationIssues)
    .map(readRecord)
    .filter((i): i is Record<string, unknown> => i !== null)
    .map((i) => ({
      code: readText(i.code) ?? '',
      severity: readText(i.severity) ?? '',
      description: readText(i.description) ?? '',
    }));
  const fileSize = typeof r.fileSize === 'number' ? r.fileSize : undefined;
  return { previewId, fileSize, verificationStatus: readText(r.verificationStatus) ?? '', issues };
}

// Only a preview that passed its verification outright is committed; one that passed with
// warnings is shown with them and goes no further.
export function canCommitPreview(preview: UnicodePreview | null): boolean {
  return preview !== null && preview.verificationStatus === 'pass';
}

export function readFonts(reply: unknown): FontChoice[] {
  return readList(reply)
    .map(readRecord)
    .filter((f): f is Record<string, unknown> => f !== null && !!readText(f.assetId))
    .map((f) => {
      const assetId = readText(f.assetId)!;
      return { assetId, family: readText(f.family) ?? assetId };
    });
}

// The check of rewriting a source's unit with the text it already holds. The unit id names its
// page; the shell's operation record has no page key and refuses keys it does not know.
export function sourceCheckRequest(expectedRevision: string, unitId: string, text: string) {
  return { expectedRevision, operation: { operation: 'update', targetUnitId: unitId, text } };
}

export function readSourceCheck(reply: unknown): SourceCheck | null {
  const r = readRecord(reply);
  const status = readText(r?.status);
  if (!r || !status) return null;
  const font = readRecord(r.matchingFont);
  return {
    ready: status === 'ready',
    reasonCode: readText(r.reasonCode) ?? '',
    message: readText(r.message) ?? '',
    missingCharacters: readList(r.missingCharacters).filter(
      (c): c is string => typeof c === 'string',
    ),
    matchingFont: readText(font?.assetId) ?? readText(font?.systemFontId) ?? null,
  };
}
