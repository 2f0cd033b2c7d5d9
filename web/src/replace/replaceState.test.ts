import { describe, expect, it } from 'vitest';
import type { MatchUnit, ReplaceMatch } from './replaceMatches';
import {
  matchesToReplace,
  noReplace,
  reduceReplace,
  type ReplaceAction,
  type ReplaceState,
} from './replaceState';

const u: MatchUnit = {
  unit_id: 'u',
  text: 'Plot a plot, replot',
  bbox: { x0: 0, y0: 0, x1: 1, y1: 1 },
  font_size: 10,
};
const at = (start: number, end: number): ReplaceMatch => ({
  pageIndex: 0,
  start,
  end,
  text: u.text.slice(start, end),
  before: '',
  after: '',
  rect: null,
  unit: u,
});
const found = [at(0, 4), at(7, 11), at(15, 19), { ...at(0, 4), unit: null }];

const run = (...actions: ReplaceAction[]) => actions.reduce(reduceReplace, noReplace);

describe('reduceReplace', () => {
  it('lists the matches the query asks for and counts those it cannot rewrite', () => {
    const state = run(
      { type: 'query-changed', query: { find: 'plot', wholeWord: true } },
      { type: 'search-started' },
      { type: 'matches-found', matches: found },
      { type: 'search-ended' },
    );
    expect(state.step).toBe('found');
    expect(state.matches.map((m) => m.start)).toEqual([0, 7]);
    expect(state.skipped).toBe(1);
  });

  it('keeps the list when only the replacement changes, and drops it for another query', () => {
    const searched = run(
      { type: 'query-changed', query: { find: 'plot' } },
      { type: 'search-started' },
      { type: 'matches-found', matches: found },
      { type: 'search-ended' },
      { type: 'chosen', index: 1 },
    );
    const renamed = reduceReplace(searched, {
      type: 'query-changed',
      query: { replacement: 'graph' },
    });
    expect(renamed.matches).toHaveLength(3);
    expect(matchesToReplace(renamed, 'one').map((m) => m.start)).toEqual([7]);
    expect(matchesToReplace(renamed, 'all')).toHaveLength(3);
    for (const query of [{ find: 'plo' }, { matchCase: true }, { wholeWord: true }]) {
      const changed = reduceReplace(searched, { type: 'query-changed', query });
      expect(changed).toMatchObject({ step: 'query', matches: [], chosen: null });
    }
  });

  it('walks check, preview and commit, and back to the list when a step stops', () => {
    const listed = run(
      { type: 'query-changed', query: { find: 'plot' } },
      { type: 'search-started' },
      { type: 'matches-found', matches: found },
      { type: 'search-ended' },
    );
    const refusal = { pageIndex: 0, text: 'x', reason: 'no' };
    const previewed = [
      { type: 'check-started' },
      { type: 'checked', refusals: [refusal] },
      { type: 'previewed' },
    ].reduce<ReplaceState>((state, a) => reduceReplace(state, a as ReplaceAction), listed);
    expect(previewed).toMatchObject({ step: 'previewed', refusals: [refusal] });
    expect(reduceReplace(previewed, { type: 'stopped' }).step).toBe('found');
    // A unit the preview refuses joins those the check refused; the rest are previewed again.
    const another = { pageIndex: 0, text: 'y', reason: 'too long' };
    const refused = reduceReplace(reduceReplace(listed, { type: 'checked', refusals: [refusal] }), {
      type: 'preview-refused',
      refusal: another,
    });
    expect(refused).toMatchObject({ step: 'refused', refusals: [refusal, another] });
    expect(reduceReplace(refused, { type: 'retried' }).step).toBe('previewing');
    const done = run({ type: 'commit-started' }, { type: 'committed', replaced: 3 });
    expect(done).toMatchObject({ step: 'done', replaced: 3, matches: [] });
    // The search again in the revision the commit made keeps its outcome shown, whichever
    // comes first.
    const again = reduceReplace(done, { type: 'search-started' });
    expect(again).toMatchObject({ step: 'searching', replaced: 3 });
    const early = run(
      { type: 'query-changed', query: { find: 'plot' } },
      { type: 'commit-started' },
      { type: 'document-moved' },
      { type: 'search-started' },
      { type: 'committed', replaced: 2 },
    );
    expect(early).toMatchObject({ step: 'searching', replaced: 2 });
    // The commit's own move of the revision leaves its outcome shown; another drops the list.
    expect(reduceReplace(done, { type: 'document-moved' }).step).toBe('done');
    expect(reduceReplace(listed, { type: 'document-moved' })).toMatchObject({
      step: 'query',
      matches: [],
      query: listed.query,
    });
  });
});
