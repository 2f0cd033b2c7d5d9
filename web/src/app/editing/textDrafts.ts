// The text editor's edit of a unit as a draft, and the edit a draft opens the editor with again:
// the text typed, the font and size chosen and the editor's undo history, of which the steps
// nearest the text are kept within a budget, so that a long history never crowds the drafts out
// of storage.
import { textDraftLabel, type TextDraft } from '../../drafts/draftKinds';
import type { TextUnitBox } from '../../view/pageModel';
import type { EditStart, TextEditing } from './textEditState';

// Steps of the undo history a draft keeps on either side, and the characters they may hold.
export const DRAFT_HISTORY_STEPS = 50;
export const DRAFT_HISTORY_CHARACTERS = 20_000;

function unitBox({ x0, y0, x1, y1 }: TextUnitBox): TextUnitBox {
  return { x0, y0, x1, y1 };
}

export function textDraftId(unitId: string): string {
  return `text:${unitId}`;
}

// The steps nearest the text first: `steps` is ordered from the nearest.
function nearest(steps: readonly string[], budget: number): string[] {
  const kept: string[] = [];
  let used = 0;
  for (const step of steps.slice(0, DRAFT_HISTORY_STEPS)) {
    used += step.length;
    if (used > budget) break;
    kept.push(step);
  }
  return kept;
}

// Whether the edit changes anything of the unit: only then is there a draft to keep.
export function editChangesUnit(editing: TextEditing): boolean {
  return (
    editing.text !== editing.unit.text || editing.fontAssetId !== null || editing.fontSize !== null
  );
}

export function textDraft(editing: TextEditing, now: number, withHistory = true): TextDraft {
  const half = DRAFT_HISTORY_CHARACTERS / 2;
  const earlier = withHistory ? nearest([...editing.earlier].reverse(), half).reverse() : [];
  const later = withHistory ? nearest(editing.later, half) : [];
  return {
    kind: 'text',
    id: textDraftId(editing.unit.unit_id),
    pageIndex: editing.pageIndex,
    label: textDraftLabel(editing.pageIndex, editing.text),
    updatedAt: now,
    images: [],
    unitId: editing.unit.unit_id,
    unit: { text: editing.unit.text, box: unitBox(editing.unit.bbox) },
    text: editing.text,
    fontAssetId: editing.fontAssetId,
    fontSize: editing.fontSize,
    earlier,
    later,
  };
}

export function editStart(draft: TextDraft): EditStart {
  return {
    text: draft.text,
    fontAssetId: draft.fontAssetId,
    fontSize: draft.fontSize,
    earlier: draft.earlier,
    later: draft.later,
  };
}
