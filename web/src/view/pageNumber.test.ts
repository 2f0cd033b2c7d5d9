import { describe, expect, it } from 'vitest';

import { pageIndexOfInput } from './pageNumber';
import { outputScale } from './pageRender';

describe('page number input', () => {
  it('takes page numbers of the document only', () => {
    const cases: [string, number | null][] = [
      ['1', 0],
      [' 12 ', 11],
      ['12', 11],
      ['13', null],
      ['0', null],
      ['-1', null],
      ['2.5', null],
      ['', null],
      ['abc', null],
    ];
    for (const [text, index] of cases)
      expect(pageIndexOfInput(text, 12), JSON.stringify(text)).toBe(index);
  });
});

describe('canvas resolution', () => {
  it('uses the device pixel ratio unless the canvas would grow too large', () => {
    expect(outputScale(800, 1000, 2)).toBe(2);
    expect(outputScale(800, 1000, 0)).toBe(1);
    const huge = outputScale(4000, 5000, 2);
    expect(huge).toBeLessThan(2);
    expect(4000 * huge * 5000 * huge).toBeLessThanOrEqual(16_777_216 + 1);
  });
});
