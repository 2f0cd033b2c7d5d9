import { describe, expect, it } from 'vitest';
import type { ShownPreview } from '../../documents/types';
import type { TextUnit } from '../../view/pageModel';
import {
  HISTORY_STEPS,
  noTextEdit,
  reduceTextEdit,
  TYPING_PAUSE_MS,
  type TextEditAction,
  type TextEditState,
} from './textEditState';

const unit: TextUnit = {
  unit_id: 'u1',
  text: 'Hello',
  bbox: { x0: 0, y0: 0, x1: 10, y1: 10 },
  font_size: 12,
  color: 0,
};
const other: TextUnit = { ...unit, unit_id: 'u2' };
const textCandidate: ShownPreview = { previewId: 'p', kind: 'text' };
const panelCandidate: ShownPreview = { previewId: 'q', kind: 'delete' };

function run(...actions: TextEditAction[]): TextEditState {
  return actions.reduce(reduceTextEdit, noTextEdit);
}

const select: TextEditAction = { type: 'select', unit, pageIndex: 2 };
const previewed: TextEditAction = {
  type: 'previewed',
  unit,
  findings: { advice: 'a', suggestedFontSize: 9, warnings: ['w'] },
  preview: textCandidate,
};

describe('text edit state', () => {
  it('opens the editor on a unit with its own text, or a draft', () => {
    expect(run(select).editing).toMatchObject({ unit, pageIndex: 2, text: 'Hello', busy: false });
    const start = { text: 'draft', fontAssetId: 'f', fontSize: 9, earlier: ['Hello'], later: [] };
    expect(run({ ...select, start }).editing).toMatchObject(start);
    expect(run(select, { type: 'select', unit: null, pageIndex: 0 }).editing).toBeNull();
  });

  it('shows the candidate a preview made, with what it found, and ends busy', () => {
    const state = run(select, { type: 'busy' }, previewed);
    expect(state.preview).toBe(textCandidate);
    expect(state.editing).toMatchObject({ busy: false, advice: 'a', suggestedFontSize: 9 });
  });

  it.each<[string, TextEditAction]>([
    ['a new text', { type: 'text-changed', text: 'Hi', at: 0 }],
    ['another font', { type: 'font-chosen', fontAssetId: 'f' }],
    ['the suggested size', { type: 'suggested-size-taken' }],
  ])('drops the candidate when the edit takes %s', (_name, change) => {
    const state = run(select, previewed, change);
    expect(state.preview).toBeNull();
    expect(state.editing).not.toBeNull();
  });

  it('clears the advice with a new text and takes the suggested size once', () => {
    expect(
      run(select, previewed, { type: 'text-changed', text: 'Hi', at: 0 }).editing,
    ).toMatchObject({
      text: 'Hi',
      advice: null,
      warnings: [],
    });
    const sized = run(select, previewed, { type: 'suggested-size-taken' }).editing;
    expect(sized).toMatchObject({ fontSize: 9, suggestedFontSize: null, advice: null });
  });

  it('keeps what was found of a text refused for its length, without a candidate', () => {
    const findings = { advice: 'smaller', suggestedFontSize: 7 };
    const state = run(select, { type: 'busy' }, { type: 'settled', unit, findings });
    expect(state.preview).toBeNull();
    expect(state.editing).toMatchObject({ busy: false, advice: 'smaller', suggestedFontSize: 7 });
  });

  it('settles only the edit of the unit asked for', () => {
    const moved = run({ type: 'select', unit: other, pageIndex: 0 }, { type: 'busy' }, previewed);
    expect(moved.editing?.busy).toBe(true);
    expect(run(select, { type: 'busy' }, { type: 'settled' }).editing?.busy).toBe(false);
  });

  it('gives way to a panel candidate, and keeps its own when a panel drops one', () => {
    const panel = run(select, { type: 'panel-preview', preview: panelCandidate });
    expect(panel).toMatchObject({ editing: null, preview: panelCandidate });
    expect(run(select, previewed, { type: 'panel-preview', preview: null }).preview).toBe(
      textCandidate,
    );
    const dropped = run(
      { type: 'panel-preview', preview: panelCandidate },
      { type: 'panel-preview', preview: null },
    );
    expect(dropped.preview).toBeNull();
  });

  it('forgets the edit and its candidate on reset', () => {
    expect(run(select, previewed, { type: 'reset' })).toEqual(noTextEdit);
  });

  it('undoes and redoes runs of typing, a pause ending a run', () => {
    const typing = (text: string, at: number): TextEditAction => ({
      type: 'text-changed',
      text,
      at,
    });
    const typed = run(
      select,
      typing('Hello w', 0),
      typing('Hello wo', TYPING_PAUSE_MS - 1),
      typing('Hello wor', TYPING_PAUSE_MS * 3),
    );
    expect(typed.editing).toMatchObject({ text: 'Hello wor', earlier: ['Hello', 'Hello wo'] });

    const once = reduceTextEdit(typed, { type: 'text-undone' });
    expect(once.editing).toMatchObject({
      text: 'Hello wo',
      earlier: ['Hello'],
      later: ['Hello wor'],
    });
    const twice = reduceTextEdit(once, { type: 'text-undone' });
    expect(twice.editing).toMatchObject({
      text: 'Hello',
      earlier: [],
      later: ['Hello wo', 'Hello wor'],
    });
    // Nothing more to undo leaves the state as it is.
    expect(reduceTextEdit(twice, { type: 'text-undone' })).toBe(twice);
    const again = reduceTextEdit(twice, { type: 'text-redone' });
    expect(again.editing).toMatchObject({ text: 'Hello wo', later: ['Hello wor'] });
    // Typing after an undo drops what could be redone.
    expect(reduceTextEdit(again, typing('Hello!', 10_000)).editing).toMatchObject({
      earlier: ['Hello', 'Hello wo'],
      later: [],
    });
  });

  it('undoing drops the candidate of the text undone', () => {
    const state = run(select, { type: 'text-changed', text: 'Hi', at: 0 }, previewed);
    expect(reduceTextEdit(state, { type: 'text-undone' }).preview).toBeNull();
  });

  it('keeps the newest steps of a long history', () => {
    const steps = Array.from({ length: HISTORY_STEPS + 5 }, (_, i) => `t${i}`);
    const start = { text: 'now', fontAssetId: null, fontSize: null, earlier: steps, later: [] };
    const state = run({ ...select, start }, { type: 'text-changed', text: 'later', at: 0 });
    expect(state.editing?.earlier).toHaveLength(HISTORY_STEPS);
    expect(state.editing?.earlier.at(-1)).toBe('now');
  });
});
