import { readBoolean, readNumber, readRecord, type ReplyReader } from '../bridge/replyReader';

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

// The preflight needs a font to measure with: the chosen one, else the library's first.
export function preflightArgs(edit: TextEdit, measuringFontId: string) {
  return {
    sessionId: edit.sessionId,
    request: {
      page: edit.pageIndex,
      bbox: unitBox(edit.unit),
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

// What the user reads of a preflight: nothing when the text fits.
export function preflightAdvice(reply: PreflightReply): string | null {
  if (reply.fits) return null;
  if (reply.suggestedFontSize !== null) {
    return `文字超出文本框，建议将字号改为 ${reply.suggestedFontSize} pt。`;
  }
  return '文字超出文本框，且没有能放下它的字号，请缩短文字。';
}
