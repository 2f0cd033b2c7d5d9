import { describe, expect, it } from 'vitest';
import {
  commitArgs,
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
  });

  it('previews an update of the unit, naming a font or size only when the user chose one', () => {
    expect(previewArgs(editTestBase).request.operations).toEqual([
      { operation: 'update', targetUnitId: 'u-7', page: 2, text: 'Hi there' },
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
    [false, 9.5, '文字超出文本框，建议将字号改为 9.5 pt。'],
    [false, null, '文字超出文本框，且没有能放下它的字号，请缩短文字。'],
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
});
