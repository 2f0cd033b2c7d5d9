import { describe, expect, it } from 'vitest';
import { parsePageRange } from './pageRange';

describe('page range', () => {
  it.each([
    ['1-3', [1, 2, 3]],
    [' 2 , 5 ', [2, 5]],
    ['3-1', [3, 2, 1]],
    ['1，4～5', [1, 4, 5]],
    ['5', [5]],
    ['', null],
    ['0', null],
    ['6', null],
    ['1-6', null],
    ['a', null],
    ['1--2', null],
  ])('reads the range %j', (text, pages) => {
    expect(parsePageRange(text, 5)).toEqual(pages);
  });
});
