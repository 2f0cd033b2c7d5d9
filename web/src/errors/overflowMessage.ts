// Text too long for its place: how much room it has on its line and what the user can do, from
// the engine's description of its refusal ("text_overflow"); null when the failure is of another
// kind.

import { errorText } from './errorCode';

// The engine's description is the last item of a detailed failure ("...:description=<text>").
const DESCRIPTION = ':description=';
const NEEDS =
  /^the text needs ([\d.]+) pt of its line but has ([\d.]+) pt up to (the next text|the edge of the page)(?:, narrowed to (\d+) % still ([\d.]+) pt)?$/;

const SHORTEN = '请缩短文字后再预览';

export function overflowMessage(text: string): string | null {
  if (!text.includes(':reason_code=text_overflow')) return null;
  const at = text.lastIndexOf(DESCRIPTION);
  const description = at < 0 ? '' : text.slice(at + DESCRIPTION.length);
  const [, needed, room, until, percent, still] = NEEDS.exec(description) ?? [];
  if (needed !== undefined && room !== undefined) {
    const where = until === 'the next text' ? '到后面的文字' : '到页面边缘';
    const narrowed =
      percent !== undefined && still !== undefined
        ? `，横向压缩到 ${percent}% 仍需 ${still} pt`
        : '';
    return `文字太长：这一行${where}只有 ${room} pt，新文字需要 ${needed} pt${narrowed}，会压住其他文字。${SHORTEN}`;
  }
  if (description === 'the text runs past the edge of the page') {
    return `文字太长，会超出页面边缘。${SHORTEN}`;
  }
  if (description === 'the text of a unit is one line') {
    return '这段文字只能是一行：请删去换行后再预览';
  }
  return `文字太长，放不进它在这一行的位置。${SHORTEN}`;
}

// Whether `error` is the engine's refusal of a text too long for its place: the user mends it by
// shortening the text, and nothing is wrong to report.
export function isOverflowRefusal(error: unknown): boolean {
  const text = errorText(error);
  return (
    text !== null &&
    text.startsWith('editor_request_invalid:') &&
    text.includes(':reason_code=text_overflow')
  );
}

// The room, in points, the engine's refusal says a text too long for its line has there; null
// for any other failure.
export function overflowRoom(error: unknown): number | null {
  const text = errorText(error);
  if (text === null || !isOverflowRefusal(error)) return null;
  const at = text.lastIndexOf(DESCRIPTION);
  const [, , room] = NEEDS.exec(at < 0 ? '' : text.slice(at + DESCRIPTION.length)) ?? [];
  return room === undefined ? null : Number(room);
}
