import { describe, expect, it } from 'vitest';
import type { SourceCheck } from '../panels/unknownChars';
import type { UnitUpdate } from './replacePlan';
import { checkInBatches, checkRequest, failedOperation, readChecks } from './sourceChecks';

const update = (i: number): UnitUpdate => ({
  pageIndex: Math.floor(i / 10),
  unit: { unit_id: `u${i}`, text: `old ${i}`, bbox: { x0: 0, y0: 0, x1: 1, y1: 1 }, font_size: 9 },
  text: `new ${i}`,
  count: 1,
});

const ready: SourceCheck = {
  ready: true,
  reasonCode: 'source_ready',
  message: '',
  missingCharacters: [],
  matchingFont: null,
};

describe('checkInBatches', () => {
  it('asks at most 16 at a time and names each refused unit with its reason', async () => {
    const asked: string[][] = [];
    const updates = Array.from({ length: 20 }, (_, i) => update(i));
    const checked = await checkInBatches(updates, async (batch) => {
      asked.push(batch.map((u) => u.unit.unit_id));
      return batch.map((u) =>
        u.unit.unit_id === 'u17'
          ? {
              ...ready,
              ready: false,
              reasonCode: 'missing_characters',
              message: 'The font lacks characters.',
              missingCharacters: ['选', '项'],
            }
          : ready,
      );
    });
    expect(asked.map((b) => b.length)).toEqual([16, 4]);
    expect(checked?.ready.map((u) => u.unit.unit_id)).not.toContain('u17');
    expect(checked?.ready).toHaveLength(19);
    expect(checked?.refusals).toEqual([
      { pageIndex: 1, text: 'old 17', reason: '原字体缺少字符 “选”（U+9009）、“项”（U+9879）' },
    ]);
  });

  it('stops at a batch that brought no answer', async () => {
    let calls = 0;
    const updates = Array.from({ length: 40 }, (_, i) => update(i));
    const checked = await checkInBatches(updates, async () => {
      calls += 1;
      return calls === 2 ? undefined : [];
    });
    expect([checked, calls]).toEqual([null, 2]);
  });
});

it('asks for each update in the unit’s own font, and reads one result per operation', () => {
  const request = checkRequest('rev-3', [update(0)]);
  expect(request).toEqual({
    expectedRevision: 'rev-3',
    operations: [
      {
        operation: 'update',
        targetUnitId: 'u0',
        page: 0,
        text: 'new 0',
        fontAssetId: 'font-source',
        fontWriteMode: 'source_reencode',
      },
    ],
  });
  const result = { status: 'ready', reasonCode: 'source_ready', message: 'ok' };
  expect(readChecks(2)({ results: [result, result] })).toHaveLength(2);
  expect(readChecks(2)({ results: [result] })).toBeUndefined();
});

it.each([
  ['editor_text_overflow:reason_code=overflow:operation_index=12:request_id=r-1', 12],
  ['editor_request_invalid:operation_index=0', 0],
  ['editor_request_invalid:reason_code=x', null],
  ['editor_request_invalid:detail_operation_index=3', null],
  [{ code: 'editor_asset_missing:operation_index=2' }, 2],
  [new Error('plain'), null],
])('names the refused operation of %j as %j', (error, index) => {
  expect(failedOperation(error)).toBe(index);
});
