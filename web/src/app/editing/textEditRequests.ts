import { readBoolean, readNumber, readRecord, type ReplyReader } from '../../bridge/replyReader';
import type { Narrowing } from '../../documents/replies';

// The text-editing commands' arguments, built from the page model's text unit the user picked
// (snake_case, as the shell sends the page model) and the text typed for it.

// What the edit reads of a text unit.
export interface EditedUnit {
  unit_id: string;
  text: string;
  bbox: { x0: number; y0: number; x1: number; y1: number };
  font_size: number;
}

export interface TextEdit {
  sessionId: string;
  pageIndex: number;
  unit: EditedUnit;
  text: string;
  // A font of the library the user chose; none keeps the unit's own font.
  fontAssetId: string | null;
  // A size the user took from the preflight's advice; none keeps the unit's own size.
  fontSize: number | null;
}

// What the advice reads of a preflight.
export interface PreflightReply {
  fits: boolean;
  suggestedFontSize: number | null;
}

export const readPreflightReply: ReplyReader<PreflightReply> = (reply) => {
  const r = readRecord(reply);
  const fits = readBoolean(r?.fits);
  if (!r || fits === null) return undefined;
  return { fits, suggestedFontSize: readNumber(r.suggestedFontSize) };
};

// The box as the engine measures it: ordered corners whatever order the model gave them in.
function unitBox(unit: EditedUnit): [number, number, number, number] {
  const { x0, y0, x1, y1 } = unit.bbox;
  return [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)];
}

// The preflight needs a font to measure with: the chosen one, else the library's first. It measures
// against the room the text has on its line (`room` points from where the unit starts, as the
// engine's refusal names it), else against the unit's own box.
export function preflightArgs(edit: TextEdit, measuringFontId: string, room?: number) {
  const box = unitBox(edit.unit);
  if (room !== undefined) box[2] = box[0] + room;
  return {
    sessionId: edit.sessionId,
    request: {
      page: edit.pageIndex,
      bbox: box,
      text: edit.text,
      fontAssetId: edit.fontAssetId ?? measuringFontId,
      fontSize: edit.fontSize ?? edit.unit.font_size,
    },
  };
}

export function previewArgs(edit: TextEdit) {
  const operation: Record<string, unknown> = {
    operation: 'update',
    targetUnitId: edit.unit.unit_id,
    page: edit.pageIndex,
    text: edit.text,
    // Text longer than its room on the line is narrowed to fit it, within the engine's limit,
    // rather than refused or drawn over the text beside it.
    overflow: 'shrink_to_fit',
  };
  if (edit.fontAssetId !== null) operation.fontAssetId = edit.fontAssetId;
  if (edit.fontSize !== null) operation.fontSize = edit.fontSize;
  return { sessionId: edit.sessionId, request: { operations: [operation] } };
}

export function commitArgs(sessionId: string, previewId: string) {
  return { sessionId, request: { previewId } };
}

export function historyArgs(sessionId: string, action: 'undo' | 'redo') {
  return { sessionId, request: { action } };
}

// What the user reads of a preflight of a text too long for its line: the size at which it would
// fit, if there is one; nothing when it fits.
export function preflightAdvice(reply: PreflightReply): string | null {
  if (reply.fits || reply.suggestedFontSize === null) return null;
  return `也可将字号改为 ${reply.suggestedFontSize} pt，使文字放入这一行。`;
}

// What the user reads of a text the preview narrowed to fit its line: nothing when none was.
export function narrowingNote(narrowings: readonly Narrowing[]): string | null {
  const narrowest = narrowings.reduce<number | null>(
    (least, n) => (least === null || n.percent < least ? n.percent : least),
    null,
  );
  if (narrowest === null) return null;
  return `文字比这一行留给它的位置长，已横向压缩到 ${narrowest}%，以免压住后面的文字。`;
}
