// The problem report offered after a failed save: what the shell remembers and sends.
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

export function saveProblem(errorCode: string, fileName: string, newId: () => string): ReportInput {
  const details = `保存失败\n文件：${fileName}\n${kErrorLine}${errorCode}`;
  return { id: newId(), stage: 'export', details: details.slice(0, kDetailsLimit) };
}

// Why the save failed, in the user's words: the report's details carry the error's code for the
// maker, which the user reads as its message.
export function problemReason(details: string): string {
  const line = details.split('\n').find((l) => l.startsWith(kErrorLine));
  return errorMessage(line === undefined ? null : line.slice(kErrorLine.length));
}
