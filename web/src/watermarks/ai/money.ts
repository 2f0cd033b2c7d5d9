// Amounts of the metered model service travel as whole micro-yuan (1 yuan = 1,000,000); the user
// sees and types yuan. Both ways are done in whole numbers, so no amount picks up a rounding error.
const MICRO_PER_YUAN = 1_000_000;
const MICRO_PER_FEN = 10_000;

// An amount as people read money: yuan and fen, "20.00 元", "0.24 元". A fee smaller than a fen
// is "不足 0.01 元" rather than a row of decimals. A bound the user must meet (the least limit, the
// most a call may cost) is rounded up to the fen, so that the amount shown meets it too.
export function formatYuan(micro: number, rounding: 'nearest' | 'up' = 'nearest'): string {
  const sign = micro < 0 ? '-' : '';
  const magnitude = Math.abs(micro);
  const fen = Math.floor(
    (magnitude + (rounding === 'up' ? MICRO_PER_FEN - 1 : MICRO_PER_FEN / 2)) / MICRO_PER_FEN,
  );
  if (fen === 0 && magnitude > 0) return `${sign}不足 0.01 元`;
  const yuan = Math.floor(fen / 100);
  return `${sign}${yuan}.${String(fen % 100).padStart(2, '0')} 元`;
}

// The micro-yuan of an amount the user typed in yuan ("12", "0.5", "3.000001"), or null when the
// text is no such amount or the amount does not fit the service's range (1 .. 2^53-1).
export function parseYuan(text: string): number | null {
  const match = /^(\d{1,10})(?:\.(\d{1,6}))?$/.exec(text.trim());
  if (!match) return null;
  const micro = Number(match[1]) * MICRO_PER_YUAN + Number((match[2] ?? '').padEnd(6, '0'));
  return micro >= 1 && Number.isSafeInteger(micro) ? micro : null;
}

// The yuan text of an amount exactly, as the user would type it back ("0.5", "20").
export function yuanText(micro: number): string {
  const whole = Math.floor(micro / MICRO_PER_YUAN);
  const fraction = String(micro % MICRO_PER_YUAN)
    .padStart(6, '0')
    .replace(/0+$/, '');
  return fraction === '' ? String(whole) : `${whole}.${fraction}`;
}
