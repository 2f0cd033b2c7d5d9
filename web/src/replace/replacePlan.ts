// What a replacement writes: each unit that holds matches once, its new text made by replacing
// every chosen match of it, so that the preview gets one update per unit; and the units cut into
// the batches the source text check takes.
import type { MatchUnit, ReplaceMatch } from './replaceMatches';

// The source text check takes at most this many operations in one call.
export const CHECK_BATCH_SIZE = 16;

// The "update" operation of the text preview that writes `text` into `unit`, made as the text
// editor makes its own.
export type UpdateOperation = (edit: {
  pageIndex: number;
  unit: MatchUnit;
  text: string;
}) => Record<string, unknown>;

export interface UnitUpdate {
  pageIndex: number;
  unit: MatchUnit;
  text: string;
  // How many matches the new text replaces.
  count: number;
}

// One update per unit, in the order the units' first matches come in; matches that overlap one
// already taken in their unit are left as they are.
export function unitUpdates(matches: readonly ReplaceMatch[], replacement: string): UnitUpdate[] {
  const byUnit = new Map<string, { pageIndex: number; unit: MatchUnit; spans: ReplaceMatch[] }>();
  for (const match of matches) {
    if (!match.unit) continue;
    const key = `${match.pageIndex} ${match.unit.unit_id}`;
    const entry = byUnit.get(key) ?? { pageIndex: match.pageIndex, unit: match.unit, spans: [] };
    entry.spans.push(match);
    byUnit.set(key, entry);
  }
  return [...byUnit.values()].map(({ pageIndex, unit, spans }) => {
    const ordered = [...spans].sort((a, b) => a.start - b.start);
    let text = '';
    let at = 0;
    let count = 0;
    for (const span of ordered) {
      if (span.start < at) continue;
      text += unit.text.slice(at, span.start) + replacement;
      at = span.end;
      count += 1;
    }
    return { pageIndex, unit, text: text + unit.text.slice(at), count };
  });
}

export function batches<T>(items: readonly T[], size = CHECK_BATCH_SIZE): T[][] {
  const out: T[][] = [];
  for (let at = 0; at < items.length; at += size) out.push(items.slice(at, at + size));
  return out;
}
