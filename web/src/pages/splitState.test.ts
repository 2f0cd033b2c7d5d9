import { describe, expect, it } from 'vitest';
import { reduceSplit, startingSplit } from './splitState';

describe('the split dialog', () => {
  it('proposes the first bookmark level once the levels are read', () => {
    const start = startingSplit({ pageCount: 10, fileSize: 1000 });
    expect([start.levels.state, start.level]).toEqual(['reading', null]);
    const levels = [
      { level: 2, boundaryCount: 5, outputCount: 6 },
      { level: 1, boundaryCount: 2, outputCount: 3 },
    ];
    const read = reduceSplit(start, { type: 'levels-read', levels });
    expect([read.levels.state, read.level]).toEqual(['read', 1]);
    expect(reduceSplit(read, { type: 'level', level: 2 }).level).toBe(2);
    expect(reduceSplit(start, { type: 'levels-failed' }).level).toBeNull();
  });
});
