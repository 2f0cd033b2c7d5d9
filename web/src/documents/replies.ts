// The replies that move a document or show a candidate of it, whichever command made them: a
// commit (of a text edit, a source deletion, an unknown-character repair) or an undo or redo
// answers the new revision; a text preview and a repair preview answer a candidate.
import {
  readBoolean,
  readId,
  readIndex,
  readList,
  readNumber,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';
import type { CommitReply } from './types';

export interface VerificationIssue {
  code: string;
  severity: string;
  description: string;
}

// An operation whose text the engine narrowed to fit its room on the line, to `percent` of the
// width it would take.
export interface Narrowing {
  operationIndex: number;
  percent: number;
}

export interface PreviewReply {
  previewId: string;
  fileSize?: number;
  verificationStatus: string;
  issues: VerificationIssue[];
  narrowings: Narrowing[];
}

function readNarrowings(adaptations: unknown): Narrowing[] {
  return readList(adaptations).flatMap((value) => {
    const a = readRecord(value);
    if (readText(a?.mode) !== 'shrink_to_fit') return [];
    const requested = readNumber(a?.requestedWidth);
    const resolved = readNumber(a?.resolvedWidth);
    if (requested === null || resolved === null || requested <= 0) return [];
    // Rounded down, as the engine narrows: never a wider figure than the text was given.
    const percent = Math.floor((resolved / requested) * 100);
    return [{ operationIndex: readIndex(a?.operationIndex) ?? 0, percent }];
  });
}

// Undo and redo, when the answer does not say, are what any new step gives: it can be undone,
// and it drops whatever could be redone.
export const readCommitReply: ReplyReader<CommitReply> = (reply) => {
  const r = readRecord(reply);
  const artifactRevisionId = readId(r?.artifactRevisionId);
  if (!r || artifactRevisionId === null) return undefined;
  const read: CommitReply = {
    artifactRevisionId,
    canUndo: readBoolean(r.canUndo) ?? true,
    canRedo: readBoolean(r.canRedo) ?? false,
  };
  const pageCount = readIndex(r.pageCount);
  const fileSize = readIndex(r.fileSize);
  if (pageCount !== null) read.pageCount = pageCount;
  if (fileSize !== null) read.fileSize = fileSize;
  return read;
};

export const readPreviewReply: ReplyReader<PreviewReply> = (reply) => {
  const r = readRecord(reply);
  const previewId = readId(r?.previewId);
  if (!r || previewId === null) return undefined;
  const issues = readList(r.verificationIssues).flatMap((value) => {
    const issue = readRecord(value);
    if (!issue) return [];
    return [
      {
        code: readText(issue.code) ?? '',
        severity: readText(issue.severity) ?? '',
        description: readText(issue.description) ?? '',
      },
    ];
  });
  const read: PreviewReply = {
    previewId,
    verificationStatus: readText(r.verificationStatus) ?? '',
    issues,
    narrowings: readNarrowings(r.adaptations),
  };
  const fileSize = readIndex(r.fileSize);
  if (fileSize !== null) read.fileSize = fileSize;
  return read;
};

// What the user reads of an issue: its description, else its code.
export function issueText(issue: VerificationIssue): string {
  return issue.description || issue.code;
}
