// The source text check of a replacement's units, a batch at a time: each unit asked whether its
// new text can be written in its own font, and the refused ones named with the engine's reason.
import { readList, readRecord, type ReplyReader } from '../bridge/replyReader';
import { errorText } from '../errors/errorCode';
import { errorMessage } from '../errors/messages';
import { editedTextCheckRequest, readSourceCheck, type SourceCheck } from '../panels/unknownChars';
import { batches, type UnitUpdate } from './replacePlan';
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

// Each character with its code point, since a character no font has shows as a box.
function namedCharacters(characters: readonly string[]): string {
  return characters
    .map((c) => {
      const hex = (c.codePointAt(0) ?? 0).toString(16).toUpperCase().padStart(4, '0');
      return `“${c}”（U+${hex}）`;
    })
    .join('、');
}

// How much of a unit's text names it in a refusal.
const SHOWN_TEXT = 40;

function shownText(text: string): string {
  const points = Array.from(text);
  return points.length > SHOWN_TEXT ? `${points.slice(0, SHOWN_TEXT).join('')}…` : text;
}

export function refusalOf(update: UnitUpdate, check: SourceCheck): Refusal {
  const reason =
    check.missingCharacters.length > 0
      ? `原字体缺少字符 ${namedCharacters(check.missingCharacters)}`
      : `不能用原字体重写：${check.message || check.reasonCode}`;
  return { pageIndex: update.pageIndex, text: shownText(update.unit.text), reason };
}

export interface CheckedUpdates {
  ready: UnitUpdate[];
  refusals: Refusal[];
}

// Every update checked, a batch to a call of `ask`, in order; null when a call brought no answer
// (it failed, or the document moved on meanwhile).
export async function checkInBatches(
  updates: readonly UnitUpdate[],
  ask: (batch: UnitUpdate[]) => Promise<SourceCheck[] | undefined>,
): Promise<CheckedUpdates | null> {
  const checked: CheckedUpdates = { ready: [], refusals: [] };
  for (const batch of batches(updates)) {
    const results = await ask(batch);
    if (!results) return null;
    batch.forEach((update, i) => {
      const result = results[i];
      if (result?.ready) checked.ready.push(update);
      else if (result) checked.refusals.push(refusalOf(update, result));
    });
  }
  return checked;
}

// The operation of the batch that a refused preview names (its "operation_index=" item), or null
// when the refusal names none.
export function failedOperation(error: unknown): number | null {
  const text = errorText(error);
  const found = text === null ? null : /(?:^|:)operation_index=(\d+)(?::|$)/.exec(text);
  return found?.[1] === undefined ? null : Number(found[1]);
}

// A unit whose update the preview refused, named with the refusal.
export function previewRefusal(update: UnitUpdate, error: unknown): Refusal {
  return {
    pageIndex: update.pageIndex,
    text: shownText(update.unit.text),
    reason: errorMessage(error),
  };
}
