// The source text check of a replacement's units, a batch at a time: each unit asked whether its
// new text can be written in its own font, and the refused ones named with the engine's reason.
import { readList, readRecord, type ReplyReader } from '../bridge/replyReader';
import { editedTextCheckRequest, readSourceCheck, type SourceCheck } from '../panels/unknownChars';
import type { UnitUpdate } from './replacePlan';
import type { Refusal } from './replaceState';

export function checkRequest(expectedRevision: string, updates: readonly UnitUpdate[]) {
  return {
    expectedRevision,
    operations: updates.map(
      (u) =>
        editedTextCheckRequest(expectedRevision, {
          unitId: u.unit.unit_id,
          pageIndex: u.pageIndex,
          text: u.text,
          fontAssetId: null,
        }).operation,
    ),
  };
}

// One result per operation, in their order; an answer with any other count does not fit.
export function readChecks(count: number): ReplyReader<SourceCheck[]> {
  return (reply) => {
    const results = readList(readRecord(reply)?.results).map(readSourceCheck);
    if (results.length !== count) return undefined;
    const read = results.filter((r): r is SourceCheck => r !== undefined);
    return read.length === count ? read : undefined;
  };
}

export function refusalOf(update: UnitUpdate, check: SourceCheck): Refusal {
  const missing =
    check.missingCharacters.length > 0 ? `（缺少字符：${check.missingCharacters.join(' ')}）` : '';
  const reason = check.message || check.reasonCode || '无法用原字体写入';
  return { pageIndex: update.pageIndex, text: update.unit.text, reason: reason + missing };
}
