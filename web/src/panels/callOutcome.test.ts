import { describe, expect, it } from 'vitest';
import { errorCode, isStaleListing, outcomeOf } from './callOutcome';

describe('call outcomes', () => {
  it('tells an answer, an error and a dropped answer apart', async () => {
    expect(await outcomeOf(Promise.resolve({ a: 1 }))).toEqual({ ok: true, value: { a: 1 } });
    expect(await outcomeOf(Promise.resolve(null))).toEqual({ ok: true, value: null });
    expect(await outcomeOf(Promise.resolve(undefined))).toBeNull();
    const code = 'editor_revision_conflict:field=revision';
    const error = Object.assign(new Error('x'), { code });
    expect(await outcomeOf(Promise.reject(error))).toEqual({ ok: false, error });
  });

  it.each([
    [{ code: 'editor_revision_conflict:field=source_revision' }, 'editor_revision_conflict', true],
    [{ code: 'editor_revision_conflict' }, 'editor_revision_conflict', true],
    [{ code: 'editor_revision_conflicts' }, 'editor_revision_conflicts', false],
    ['editor_revision_conflict', '', false],
    [null, '', false],
  ])('%j has code %j (stale listing: %s)', (error, code, stale) => {
    expect(errorCode(error)).toBe(code);
    expect(isStaleListing(error)).toBe(stale);
  });
});
