import { describe, expect, it } from 'vitest';
import { isStaleListing, outcomeOf } from './callOutcome';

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
    [{ code: 'editor_revision_conflict:field=source_revision' }, true],
    [{ code: 'editor_revision_conflict' }, true],
    [{ code: 'editor_revision_conflicts' }, false],
    [null, false],
  ])('%j is a stale listing: %s', (error, stale) => {
    expect(isStaleListing(error)).toBe(stale);
  });
});
