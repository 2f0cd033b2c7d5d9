import { describe, expect, it } from 'vitest';
import { readOneOf } from './replyReader';

describe('readOneOf', () => {
  const STATES = ['pending', 'paid'] as const;

  it.each([
    ['paid', 'paid'],
    ['pending', 'pending'],
    ['PAID', null],
    ['', null],
    [1, null],
    [null, null],
    [undefined, null],
    [['paid'], null],
  ])('reads %j as %j', (value, read) => {
    expect(readOneOf(value, STATES)).toBe(read);
  });
});
