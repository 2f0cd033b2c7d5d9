// The text unit a text draft edits, found on the revision a restore has reached by its text and
// place (drafts/unitPlace.ts). A draft of an earlier run that kept no more than the id is found
// by it.
import type { TextDraft } from '../../drafts/draftKinds';
import { unitAtPlace } from '../../drafts/unitPlace';
import type { TextUnit } from '../../view/pageModel';

export function draftUnit(units: readonly TextUnit[], draft: TextDraft): TextUnit | null {
  const kept = draft.unit;
  if (!kept) return units.find((u) => u.unit_id === draft.unitId) ?? null;
  return unitAtPlace(units, kept);
}
