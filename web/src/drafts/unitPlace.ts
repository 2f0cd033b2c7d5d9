// A text unit a draft names, found on the revision a restore has reached. Every commit names the
// units of a page anew, so a draft made before another edit was applied names a unit that is no
// longer there by that id: the unit is the one of the same text standing where the draft's stood.
import type { DraftUnit } from './draftKinds';

// How far, in points, an edge of the unit may have moved: a commit that writes the page again
// may place its text a rounding off where it was.
export const kUnitPlaceTolerance = 1;

interface PlacedUnit {
  text: string;
  bbox: DraftUnit['box'];
}

function distance(a: DraftUnit['box'], b: DraftUnit['box']): number {
  return Math.max(
    Math.abs(a.x0 - b.x0),
    Math.abs(a.y0 - b.y0),
    Math.abs(a.x1 - b.x1),
    Math.abs(a.y1 - b.y1),
  );
}

// The unit of `units` with the kept unit's text nearest its place, or null when none is near.
export function unitAtPlace<U extends PlacedUnit>(units: readonly U[], kept: DraftUnit): U | null {
  let found: U | null = null;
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
