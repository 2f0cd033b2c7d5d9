import { describe, expect, it } from 'vitest';
import { textDraftLabel } from '../../drafts/draftKinds';
import { createDraftStore } from '../../drafts/draftStore';
import { MemoryStorage } from '../../drafts/memoryStorage';
import type { TextUnit } from '../../view/pageModel';
import {
  DRAFT_HISTORY_CHARACTERS,
  DRAFT_HISTORY_STEPS,
  editChangesUnit,
  editStart,
  textDraft,
} from './textDrafts';
import { noTextEdit, reduceTextEdit, type TextEditing } from './textEditState';

const unit: TextUnit = {
  unit_id: 'u1',
  text: 'Hello',
  bbox: { x0: 0, y0: 0, x1: 10, y1: 10 },
  font_size: 12,
  color: 0,
};

function editing(change: Partial<TextEditing> = {}): TextEditing {
  const opened = reduceTextEdit(noTextEdit, { type: 'select', unit, pageIndex: 2 }).editing;
  if (!opened) throw new Error('not opened');
  return { ...opened, ...change };
}

describe('text drafts', () => {
  it('opens the editor again with the text, font, size and history the draft was made with', () => {
    const edit = editing({
      text: 'Hello there',
      fontAssetId: 'font-local-1',
      fontSize: 10,
      earlier: ['Hello', 'Hello t'],
      later: ['Hello there!'],
    });
    const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
    store.save('doc', 'rev', textDraft(edit, 7));
    const [kept] = store.list('doc', 'rev');
    if (kept?.kind !== 'text') throw new Error('not a text draft');
    expect(kept).toMatchObject({ id: 'text:u1', pageIndex: 2, unitId: 'u1', updatedAt: 7 });
    const reopened = reduceTextEdit(noTextEdit, {
      type: 'select',
      unit,
      pageIndex: 2,
      start: editStart(kept),
    }).editing;
    expect(reopened).toMatchObject({
      text: 'Hello there',
      fontAssetId: 'font-local-1',
      fontSize: 10,
      earlier: ['Hello', 'Hello t'],
      later: ['Hello there!'],
    });
  });

  it('keeps the steps of the history nearest the text within its budget, or none', () => {
    const steps = Array.from({ length: DRAFT_HISTORY_STEPS + 10 }, (_, i) => `step ${i}`);
    const many = textDraft(editing({ text: 'x', earlier: steps }), 1);
    expect(many.earlier).toHaveLength(DRAFT_HISTORY_STEPS);
    expect(many.earlier.at(-1)).toBe(steps.at(-1));

    const long = 'y'.repeat(DRAFT_HISTORY_CHARACTERS / 2 - 1);
    const big = textDraft(editing({ text: 'x', earlier: ['old', long, 'near'] }), 1);
    expect(big.earlier).toEqual(['near']);

    expect(textDraft(editing({ text: 'x', earlier: ['a'] }), 1, false).earlier).toEqual([]);
  });

  it('finds nothing to keep in an edit that leaves the unit as it is', () => {
    expect(editChangesUnit(editing())).toBe(false);
    expect(editChangesUnit(editing({ text: 'Hi' }))).toBe(true);
    expect(editChangesUnit(editing({ fontAssetId: 'f' }))).toBe(true);
  });
});

describe('text draft labels', () => {
  it.each([
    [0, 'Hello there', '第 1 页的文字改为“Hello there”'],
    [2, '  two\n lines ', '第 3 页的文字改为“two lines”'],
    [
      0,
      '一二三四五六七八九十一二三四五六七八九十一二三四五',
      '第 1 页的文字改为“一二三四五六七八九十一二三四五六七八九十一二三四…”',
    ],
    [4, ' ', '删去第 5 页的一段文字'],
  ])('calls the text of page %i written as %j by what it writes', (page, text, label) => {
    expect(textDraftLabel(page, text)).toBe(label);
  });
});
