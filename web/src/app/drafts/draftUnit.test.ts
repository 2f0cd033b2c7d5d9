import { describe, expect, it } from 'vitest';
import { createDraftStore } from '../../drafts/draftStore';
import { MemoryStorage } from '../../drafts/memoryStorage';
import type { TextUnit } from '../../view/pageModel';
import { textDraft } from '../editing/textDrafts';
import { noTextEdit, reduceTextEdit } from '../editing/textEditState';
import { draftUnit } from './draftUnit';

function unitOf(unit_id: string, text: string, x0: number, y0: number): TextUnit {
  return { unit_id, text, bbox: { x0, y0, x1: x0 + 60, y1: y0 + 12 }, font_size: 12, color: 0 };
}

// The draft of `unit` typed over, as the store gives it back.
function storedDraft(unit: TextUnit) {
  const opened = reduceTextEdit(noTextEdit, { type: 'select', unit, pageIndex: 0 }).editing;
  if (!opened) throw new Error('not opened');
  const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
  store.save('doc', 'rev', textDraft({ ...opened, text: 'Typed' }, 1));
  const [kept] = store.list('doc', 'rev');
  if (kept?.kind !== 'text') throw new Error('not a text draft');
  return kept;
}

describe('the unit of a text draft on a later revision', () => {
  const edited = unitOf('r1-u2', 'Second line', 72, 120);
  const draft = storedDraft(edited);

  it.each([
    [
      'named anew by a commit',
      [unitOf('r2-u1', 'First', 72, 100), unitOf('r2-u2', 'Second line', 72, 120)],
      'r2-u2',
    ],
    ['moved a rounding off', [unitOf('r2-u9', 'Second line', 72.4, 119.6)], 'r2-u9'],
    [
      'beside a unit of the same text elsewhere',
      [unitOf('a', 'Second line', 72, 300), unitOf('b', 'Second line', 72, 120.5)],
      'b',
    ],
  ])('is found by its text and place when %s', (_, units, found) => {
    expect(draftUnit(units, draft)?.unit_id).toBe(found);
  });

  it.each([
    ['its text changed', [unitOf('r1-u2', 'Other words', 72, 120)]],
    ['it stands elsewhere', [unitOf('r1-u2', 'Second line', 72, 160)]],
  ])('is not found when %s, even under its old id', (_, units) => {
    expect(draftUnit(units, draft)).toBeNull();
  });

  it('is found by its id in a draft that kept no more', () => {
    const { unit: _kept, ...earlier } = draft;
    expect(draftUnit([unitOf('x', 'Second line', 72, 120), edited], earlier)?.unit_id).toBe(
      'r1-u2',
    );
  });
});
