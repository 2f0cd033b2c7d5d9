// The problem report offered after a failed save, preview, commit or export: what the shell
// remembers and sends.
import { readId, readOneOf, readRecord, readText, type ReplyReader } from '../bridge/replyReader';
import { errorMessage } from '../errors/messages';

export interface ReportInput {
  id: string; // a version-4 UUID
  stage: 'commit' | 'export' | 'preview' | 'refresh';
  details: string;
}

const STAGES: readonly ReportInput['stage'][] = ['commit', 'export', 'preview', 'refresh'];

// The report the shell remembered (report_last answers it, or null).
export const readReportInput: ReplyReader<ReportInput> = (reply) => {
  const r = readRecord(reply);
  const id = readId(r?.id);
  const stage = readOneOf(r?.stage, STAGES);
  const details = readText(r?.details);
  if (id === null || stage === null || details === null) return undefined;
  return { id, stage, details };
};

// What report_submit answers: the id the maker filed the report under.
export const readReportReceipt: ReplyReader<{ id: string }> = (reply) => {
  const id = readId(readRecord(reply)?.id);
  return id === null ? undefined : { id };
};

// The shell refuses remembered details over 16000 bytes; a long error is cut well before.
const kDetailsLimit = 4000;

const kErrorLine = '错误：';

// What failed, in the user's words, for each kind of problem a report is offered for.
export type ProblemKind = 'save' | 'preview' | 'commit' | 'page-output' | 'word-export';

const PROBLEMS: Record<ProblemKind, { stage: ReportInput['stage']; title: string }> = {
  save: { stage: 'export', title: '保存失败' },
  preview: { stage: 'preview', title: '预览失败' },
  commit: { stage: 'commit', title: '应用修改失败' },
  'page-output': { stage: 'export', title: '输出页面失败' },
  'word-export': { stage: 'export', title: '导出 Word 失败' },
};

export function problemTitle(kind: ProblemKind): string {
  return PROBLEMS[kind].title;
}

// The report of a `kind` of problem with the document `fileName`: what failed, the file and the
// error's code.
export function problemReport(
  kind: ProblemKind,
  errorCode: string,
  fileName: string,
  newId: () => string,
): ReportInput {
  const { stage, title } = PROBLEMS[kind];
  const details = `${title}\n文件：${fileName}\n${kErrorLine}${errorCode}`;
  return { id: newId(), stage, details: details.slice(0, kDetailsLimit) };
}

export function saveProblem(errorCode: string, fileName: string, newId: () => string): ReportInput {
  return problemReport('save', errorCode, fileName, newId);
}

// Why it failed, in the user's words: the report's details carry the error's code for the
// maker, which the user reads as its message.
export function problemReason(details: string): string {
  const line = details.split('\n').find((l) => l.startsWith(kErrorLine));
  return errorMessage(line === undefined ? null : line.slice(kErrorLine.length));
}
