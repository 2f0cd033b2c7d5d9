import { describe, expect, it } from 'vitest';
import {
  commitArgs,
  narrowingNote,
  preflightAdvice,
  preflightArgs,
  previewArgs,
  type TextEdit,
} from './textEditRequests';

const editTestBase: TextEdit = {
  sessionId: 'session-1',
  pageIndex: 2,
  unit: {
    unit_id: 'u-7',
    text: 'Hello',
    bbox: { x0: 100, y0: 720, x1: 40, y1: 700 },
    font_size: 11,
  },
  text: 'Hi there',
  fontAssetId: null,
  fontSize: null,
};

describe('text edit requests', () => {
  it('measures the unit box with ordered corners in the unit font size', () => {
    expect(preflightArgs(editTestBase, 'font-noto-sans-cjk-sc')).toEqual({
      sessionId: 'session-1',
      request: {
        page: 2,
        bbox: [40, 700, 100, 720],
        text: 'Hi there',
        fontAssetId: 'font-noto-sans-cjk-sc',
        fontSize: 11,
      },
    });
    // Measured against the room the text has on its line, from where the unit starts.
    expect(preflightArgs(editTestBase, 'font-noto-sans-cjk-sc', 205.6).request.bbox).toEqual([
      40, 700, 245.6, 720,
    ]);
  });

  it('previews an update of the unit narrowed to its line, naming a font or size only when chosen', () => {
    expect(previewArgs(editTestBase).request.operations).toEqual([
      {
        operation: 'update',
        targetUnitId: 'u-7',
        page: 2,
        text: 'Hi there',
        overflow: 'shrink_to_fit',
      },
    ]);
    const chosen = { ...editTestBase, fontAssetId: 'font-local-ab', fontSize: 9.5 };
    expect(previewArgs(chosen).request.operations[0]).toMatchObject({
      fontAssetId: 'font-local-ab',
      fontSize: 9.5,
    });
    expect(preflightArgs(chosen, 'font-other').request).toMatchObject({
      fontAssetId: 'font-local-ab',
      fontSize: 9.5,
    });
    expect(commitArgs('session-1', 'preview-3')).toEqual({
      sessionId: 'session-1',
      request: { previewId: 'preview-3' },
    });
  });

  it.each([
    [true, 12, null],
    [false, 9.5, '也可将字号改为 9.5 pt，使文字放入这一行。'],
    [false, null, null],
  ])('advice for fits=%s suggested=%s', (fits, suggested, advice) => {
    const reply = {
      fits,
      width: 1,
      height: 1,
      bboxWidth: 1,
      bboxHeight: 1,
      suggestedFontSize: suggested,
      reasonCode: fits ? null : 'text_overflow',
    };
    expect(preflightAdvice(reply)).toBe(advice);
  });

  it('notes the narrowest text the preview narrowed, and nothing when it narrowed none', () => {
    expect(narrowingNote([])).toBeNull();
    const note = narrowingNote([
      { operationIndex: 0, percent: 93 },
      { operationIndex: 1, percent: 88 },
    ]);
    expect(note).toContain('已横向压缩到 88%');
  });
});
