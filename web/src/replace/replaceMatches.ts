// The search's matches as find and replace reads them: where each lies in its editable unit
// (UTF-16 offsets into the unit's text), so that the unit's new text can be made from them. The
// engine's search folds case and compatibility forms; the query's own tests (match case, whole
// word) are the front end's.
import type { PdfRect } from '../bridge/pdfRect';
import {
  readId,
  readIndex,
  readList,
  readNumber,
  readRecord,
  readRect,
  readText,
  rectOfQuad,
  type ReplyReader,
} from '../bridge/replyReader';

// The unit a match lies in, keys as the shell sends the page model's units.
export interface MatchUnit {
  unit_id: string;
  text: string;
  bbox: { x0: number; y0: number; x1: number; y1: number };
  font_size: number;
}

export interface ReplaceMatch {
  pageIndex: number;
  start: number;
  end: number;
  text: string;
  before: string;
  after: string;
  rect: PdfRect | null;
  // None when the match cannot be edited.
  unit: MatchUnit | null;
}

export interface ReplaceQuery {
  find: string;
  replacement: string;
  matchCase: boolean;
  wholeWord: boolean;
}

function readUnit(value: unknown): MatchUnit | null {
  const r = readRecord(value);
  const box = readRecord(r?.bbox);
  const unitId = readId(r?.unit_id);
  const text = readText(r?.text);
  const fontSize = readNumber(r?.font_size);
  const corners = [box?.x0, box?.y0, box?.x1, box?.y1].map(readNumber);
  if (!r || unitId === null || text === null || fontSize === null) return null;
  const [x0, y0, x1, y1] = corners;
  if (x0 == null || y0 == null || x1 == null || y1 == null) return null;
  return { ...r, unit_id: unitId, text, bbox: { x0, y0, x1, y1 }, font_size: fontSize };
}

function readMatch(value: unknown): ReplaceMatch | null {
  const r = readRecord(value);
  const pageIndex = readIndex(r?.page);
  const start = readIndex(r?.matchStart);
  const end = readIndex(r?.matchEnd);
  if (!r || pageIndex === null || start === null || end === null) return null;
  return {
    pageIndex,
    start,
    end,
    text: readText(r.matchedText) ?? '',
    before: readText(r.before) ?? '',
    after: readText(r.after) ?? '',
    rect: readRect(r.bbox) ?? rectOfQuad(r.selectionQuad),
    unit: readUnit(r.editableUnit),
  };
}

// One editor_search answer; an answer without its list of matches does not fit.
export const readReplaceMatches: ReplyReader<ReplaceMatch[]> = (reply) => {
  const r = readRecord(reply);
  if (!Array.isArray(r?.matches)) return undefined;
  return readList(r.matches)
    .map(readMatch)
    .filter((m): m is ReplaceMatch => m !== null);
};

// As the engine compares text: compatibility forms, any case, a run of spaces as one.
function folded(text: string): string {
  return text.normalize('NFKC').toLowerCase().replace(/\s+/gu, ' ');
}

const WORD = /[\p{L}\p{N}_]/u;

function isWordAt(text: string, at: number): boolean {
  const c = text.codePointAt(at);
  return c !== undefined && WORD.test(String.fromCodePoint(c));
}

function isWordBefore(text: string, at: number): boolean {
  if (at <= 0) return false;
  const low = text.charCodeAt(at - 1);
  const pair = low >= 0xdc00 && low <= 0xdfff && at >= 2;
  return isWordAt(text, pair ? at - 2 : at - 1);
}

function sameText(found: string, query: ReplaceQuery): boolean {
  return query.matchCase ? found === query.find : folded(found) === folded(query.find);
}

function standsAlone(text: string, start: number, end: number): boolean {
  return !isWordBefore(text, start) && !isWordAt(text, end);
}

// What the query makes of a match: one to replace; one it asks for that cannot be rewritten (not
// editable, or running on into the next unit or line, which is no one unit's text); or one it does
// not ask for (another case, or part of a longer word).
export type MatchKind = 'replace' | 'skip' | 'other';

export function matchKind(match: ReplaceMatch, query: ReplaceQuery): MatchKind {
  const unit = match.unit;
  if (unit && match.start < match.end && match.end <= unit.text.length) {
    const found = unit.text.slice(match.start, match.end);
    if (sameText(found, query)) {
      if (query.wholeWord && !standsAlone(unit.text, match.start, match.end)) return 'other';
      return 'replace';
    }
  }
  if (!sameText(match.text, query)) return 'other';
  const line = match.before + match.text + match.after;
  const at = match.before.length;
  if (query.wholeWord && !standsAlone(line, at, at + match.text.length)) return 'other';
  return 'skip';
}
