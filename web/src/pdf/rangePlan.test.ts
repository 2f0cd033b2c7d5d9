import { describe, expect, it } from 'vitest';

import { RANGE_CHUNK_SIZE, WHOLE_FILE_LIMIT, initialRange, planRangeReads } from './rangePlan';

describe('planRangeReads', () => {
  it('turns pdf.js spans into inclusive ranges cut at slice boundaries and the end', () => {
    const cases: [number, number, number, [number, number][]][] = [
      // begin, end (exclusive), file length, expected inclusive ranges (chunk 10, slices of 30)
      [0, 10, 100, [[0, 9]]],
      [20, 30, 25, [[20, 24]]], // the last chunk runs past the end of the file
      [
        0,
        70,
        100,
        [
          [0, 29],
          [30, 59],
          [60, 69],
        ],
      ],
      [
        10,
        70,
        100,
        [
          [10, 29],
          [30, 59],
          [60, 69],
        ],
      ], // the first slice ends on a boundary
      [30, 60, 100, [[30, 59]]],
      [50, 50, 100, []],
      [100, 110, 100, []],
    ];
    for (const [begin, end, length, expected] of cases) {
      const ranges = planRangeReads(begin, end, length, 10, 30).map((r) => [r.start, r.end]);
      expect(ranges, `${begin}-${end} of ${length}`).toEqual(expected);
    }
  });

  it('covers every byte of a span exactly once', () => {
    const ranges = planRangeReads(262144, 262144 * 40 + 5, 262144 * 40 + 5);
    let next = 262144;
    for (const r of ranges) {
      expect(r.start).toBe(next);
      expect(r.end).toBeGreaterThanOrEqual(r.start);
      next = r.end + 1;
    }
    expect(next).toBe(262144 * 40 + 5);
  });
});

describe('initialRange', () => {
  it('reads a small file whole and a large one from its first chunk', () => {
    expect(initialRange(0)).toBeNull();
    expect(initialRange(1)).toEqual({ start: 0, end: 0 });
    expect(initialRange(300_000)).toEqual({ start: 0, end: 299_999 });
    expect(initialRange(WHOLE_FILE_LIMIT)).toEqual({ start: 0, end: WHOLE_FILE_LIMIT - 1 });
    expect(initialRange(WHOLE_FILE_LIMIT + 1)).toEqual({ start: 0, end: RANGE_CHUNK_SIZE - 1 });
  });
});
