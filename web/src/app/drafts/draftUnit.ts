// The text unit a text draft edits, found on the revision a restore has reached. Every commit
// names the units of a page anew, so a draft made before another draft was applied names a unit
// that is no longer there by that id: the unit is the one of the same text standing where the
// draft's stood. A draft of an earlier run that kept no more than the id is found by it.
import type { TextDraft } from '../../drafts/draftKinds';
import type { TextUnit, TextUnitBox } from '../../view/pageModel';

// How far, in points, an edge of the unit may have moved: a commit that writes the page again
// may place its text a rounding off where it was.
export const kUnitPlaceTolerance = 1;

function distance(a: TextUnitBox, b: TextUnitBox): number {
  return Math.max(
    Math.abs(a.x0 - b.x0),
    Math.abs(a.y0 - b.y0),
    Math.abs(a.x1 - b.x1),
    Math.abs(a.y1 - b.y1),
  );
}

export function draftUnit(units: readonly TextUnit[], draft: TextDraft): TextUnit | null {
  const kept = draft.unit;
  if (!kept) return units.find((u) => u.unit_id === draft.unitId) ?? null;
  let found: TextUnit | null = null;
  let nearest = kUnitPlaceTolerance;
  for (const unit of units) {
    if (unit.text !== kept.text) continue;
    const away = distance(unit.bbox, kept.box);
    if (away <= nearest) {
      found = unit;
      nearest = away;
    }
  }
  return found;
}
