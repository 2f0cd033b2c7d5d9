// Unknown characters of a text source: the codes an inspection found, the repair's request and
// whether its preview may be committed. Also the source text check, which asks whether a source
// can be written again in its own font.
import {
  readId,
  readList,
  readRecord,
  readText,
  readTexts,
  type ReplyReader,
} from '../bridge/replyReader';
import type { PreviewReply } from '../documents/replies';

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

export interface SourceCheck {
  ready: boolean;
  reasonCode: string;
  message: string;
  missingCharacters: string[];
  matchingFont: string | null;
}

export const readInspection: ReplyReader<Inspection> = (reply) => {
  const r = readRecord(reply);
  const sourceId = readId(r?.sourceId);
  if (!r || sourceId === null) return undefined;
  const operands = readList(r.codesByOperand).map(readTexts);
  const all = operands.flat();
  return {
    artifactRevisionId: readText(r.artifactRevisionId) ?? '',
    sourceId,
    operandCount: operands.length,
    codes: [...new Set(all)],
    codeCount: all.length,
  };
};

export function previewRequest(source: SourceRef, text: string, fontAssetId: string) {
  return {
    page: source.pageIndex,
    sourceId: source.sourceId,
    revision: source.revision,
    text,
    fontAssetId,
  };
}

// Only a preview that passed its verification outright is committed; one that passed with
// warnings is shown with them and goes no further.
export function canCommitPreview(preview: PreviewReply | null): boolean {
  return preview?.verificationStatus === 'pass';
}

// The check of rewriting a source's unit with the text it already holds. The unit id names its
// page; the shell's operation record has no page key and refuses keys it does not know.
export function sourceCheckRequest(expectedRevision: string, unitId: string, text: string) {
  return { expectedRevision, operation: { operation: 'update', targetUnitId: unitId, text } };
}

// The check of writing the text unit being edited with its new text: in the font chosen for it,
// or in the source's own font, encoded again, when none was chosen.
export function editedTextCheckRequest(
  expectedRevision: string,
  edit: { unitId: string; pageIndex: number; text: string; fontAssetId: string | null },
) {
  const font =
    edit.fontAssetId === null
      ? { fontAssetId: 'font-source', fontWriteMode: 'source_reencode' }
      : { fontAssetId: edit.fontAssetId };
  return {
    expectedRevision,
    operation: {
      operation: 'update',
      targetUnitId: edit.unitId,
      page: edit.pageIndex,
      text: edit.text,
      ...font,
    },
  };
}

export const readSourceCheck: ReplyReader<SourceCheck> = (reply) => {
  const r = readRecord(reply);
  const status = readId(r?.status);
  if (!r || status === null) return undefined;
  const font = readRecord(r.matchingFont);
  return {
    ready: status === 'ready',
    reasonCode: readText(r.reasonCode) ?? '',
    message: readText(r.message) ?? '',
    missingCharacters: readTexts(r.missingCharacters),
    matchingFont: readText(font?.assetId) ?? readText(font?.systemFontId),
  };
};
