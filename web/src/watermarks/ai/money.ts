// Amounts of the metered model service travel as whole micro-yuan (1 yuan = 1,000,000); the user
// sees and types yuan. Both ways are done in whole numbers, so no amount picks up a rounding error.
const MICRO_PER_YUAN = 1_000_000;

// "20.00 元", "0.001234 元": at least two decimals, more only where the amount has them.
export function formatYuan(micro: number): string {
  const sign = micro < 0 ? '-' : '';
  const magnitude = Math.abs(micro);
  const whole = Math.floor(magnitude / MICRO_PER_YUAN);
  const fraction = String(magnitude % MICRO_PER_YUAN)
    .padStart(6, '0')
    .replace(/0{1,4}$/, '');
  return `${sign}${whole}.${fraction.padEnd(2, '0')} 元`;
}

// The micro-yuan of an amount the user typed in yuan ("12", "0.5", "3.000001"), or null when the
// text is no such amount or the amount does not fit the service's range (1 .. 2^53-1).
export function parseYuan(text: string): number | null {
  const match = /^(\d{1,10})(?:\.(\d{1,6}))?$/.exec(text.trim());
  if (!match) return null;
  const micro = Number(match[1]) * MICRO_PER_YUAN + Number((match[2] ?? '').padEnd(6, '0'));
  return micro >= 1 && Number.isSafeInteger(micro) ? micro : null;
}

// The yuan text of an amount, as the user would type it back ("0.5", "20").
export function yuanText(micro: number): string {
  return formatYuan(micro)
    .replace(/ 元$/, '')
    .replace(/\.?0+$/, '');
}
