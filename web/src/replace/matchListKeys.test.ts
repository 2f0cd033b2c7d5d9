import { describe, expect, it } from 'vitest';
import { matchAfterKey } from './matchListKeys';

describe('the keys of the match list', () => {
  it.each([
    ['ArrowDown', 4, 5],
    ['ArrowDown', 999, 999],
    ['ArrowDown', null, 0],
    ['ArrowUp', 4, 3],
    ['ArrowUp', 0, 0],
    ['ArrowUp', null, 999],
    ['Home', 500, 0],
    ['End', null, 999],
  ] as const)('%s from %s of 1000 chooses %s', (key, chosen, expected) => {
    expect(matchAfterKey(key, chosen, 1000)).toBe(expected);
  });

  it('leave other keys, and an empty list, to the page', () => {
    expect(matchAfterKey('Enter', 3, 10)).toBeUndefined();
    expect(matchAfterKey('PageDown', 3, 10)).toBeUndefined();
    expect(matchAfterKey('ArrowDown', null, 0)).toBeUndefined();
  });
});
