import { describe, expect, it } from 'vitest';
import type { ShownPreview } from '../documents/types';
import type { TextUnit } from '../view/pageModel';
import {
  noTextEdit,
  reduceTextEdit,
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
    expect(run({ ...select, text: 'draft' }).editing?.text).toBe('draft');
    expect(run(select, { type: 'select', unit: null, pageIndex: 0 }).editing).toBeNull();
  });

  it('shows the candidate a preview made, with what it found, and ends busy', () => {
    const state = run(select, { type: 'busy' }, previewed);
    expect(state.preview).toBe(textCandidate);
    expect(state.editing).toMatchObject({ busy: false, advice: 'a', suggestedFontSize: 9 });
  });

  it.each<[string, TextEditAction]>([
    ['a new text', { type: 'text-changed', text: 'Hi' }],
    ['another font', { type: 'font-chosen', fontAssetId: 'f' }],
    ['the suggested size', { type: 'suggested-size-taken' }],
  ])('drops the candidate when the edit takes %s', (_name, change) => {
    const state = run(select, previewed, change);
    expect(state.preview).toBeNull();
    expect(state.editing).not.toBeNull();
  });

  it('clears the advice with a new text and takes the suggested size once', () => {
    expect(run(select, previewed, { type: 'text-changed', text: 'Hi' }).editing).toMatchObject({
      text: 'Hi',
      advice: null,
      warnings: [],
    });
    const sized = run(select, previewed, { type: 'suggested-size-taken' }).editing;
    expect(sized).toMatchObject({ fontSize: 9, suggestedFontSize: null, advice: null });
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

  it('forgets the edit and its candidate on reset, but not the drafts offered', () => {
    const offer = { docKey: 'k', revisionId: 'r', drafts: [] };
    const state = run({ type: 'drafts-offered', offer }, select, previewed, { type: 'reset' });
    expect(state).toEqual({ editing: null, preview: null, draftOffer: offer });
    expect(reduceTextEdit(state, { type: 'offer-closed' }).draftOffer).toBeNull();
  });
});
