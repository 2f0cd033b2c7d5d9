import { describe, expect, it } from 'vitest';
import {
  matchKind,
  readReplaceMatches,
  type MatchUnit,
  type ReplaceMatch,
  type ReplaceQuery,
} from './replaceMatches';
import { batches, unitUpdates } from './replacePlan';

const unit = (id: string, text: string): MatchUnit => ({
  unit_id: id,
  text,
  bbox: { x0: 0, y0: 0, x1: 10, y1: 10 },
  font_size: 10,
});

// A match of `text` at its first place in `u` at or after `from`, as the engine reports one.
function matchIn(u: MatchUnit, text: string, from = 0, pageIndex = 0): ReplaceMatch {
  const start = u.text.toLowerCase().indexOf(text.toLowerCase(), from);
  const end = start + text.length;
  return {
    pageIndex,
    start,
    end,
    text: u.text.slice(start, end),
    before: u.text.slice(0, start),
    after: u.text.slice(end),
    rect: null,
    unit: u,
  };
}

const query = (find: string, more: Partial<ReplaceQuery> = {}): ReplaceQuery => ({
  find,
  replacement: 'X',
  matchCase: false,
  wholeWord: false,
  ...more,
});

describe('matchKind', () => {
  const u = unit('u1', 'Plot plots; gnuplot PLOT plot_x');
  it.each([
    ['any case takes every spelling', 'plot', {}, 0, 'replace'],
    ['any case takes upper case', 'plot', {}, 20, 'replace'],
    ['match case refuses another case', 'plot', { matchCase: true }, 0, 'other'],
    ['match case takes its own', 'PLOT', { matchCase: true }, 20, 'replace'],
    ['whole word takes a word alone', 'plot', { wholeWord: true }, 20, 'replace'],
    ['whole word refuses the start of a word', 'plot', { wholeWord: true }, 5, 'other'],
    ['whole word refuses the end of a word', 'plot', { wholeWord: true }, 12, 'other'],
    ['an underscore joins a word', 'plot', { wholeWord: true }, 25, 'other'],
  ] as const)('%s', (_, find, more, from, kind) => {
    expect(matchKind(matchIn(u, find, from), query(find, more))).toBe(kind);
  });

  it('skips a match that cannot be edited or runs on past its unit', () => {
    const noUnit = { ...matchIn(u, 'plot'), unit: null };
    expect(matchKind(noUnit, query('plot'))).toBe('skip');
    // The engine's offsets cover only the part of the match in the unit it starts in.
    const cut = unit('u2', 'gnu');
    const across = { ...matchIn(cut, 'gnu'), text: 'gnuplot', after: '' };
    expect(matchKind(across, query('gnuplot'))).toBe('skip');
  });

  it('reads offsets in UTF-16 units, past characters outside the basic plane', () => {
    const wide = unit('u3', '𝐀 plot 𝐀plot');
    expect(matchKind(matchIn(wide, 'plot'), query('plot', { wholeWord: true }))).toBe('replace');
    expect(matchKind(matchIn(wide, 'plot', 6), query('plot', { wholeWord: true }))).toBe('other');
  });
});

describe('unitUpdates', () => {
  it('writes each unit once, with all of its matches replaced', () => {
    const a = unit('a', 'plot the plot');
    const b = unit('b', 'no plot here');
    const matches = [matchIn(a, 'plot'), matchIn(b, 'plot', 0, 1), matchIn(a, 'plot', 1)];
    expect(unitUpdates(matches, 'graph')).toEqual([
      { pageIndex: 0, unit: a, text: 'graph the graph', count: 2 },
      { pageIndex: 1, unit: b, text: 'no graph here', count: 1 },
    ]);
  });

  it('leaves a match that overlaps one already taken', () => {
    const a = unit('a', 'aaa');
    const first = { ...matchIn(a, 'aa'), start: 0, end: 2 };
    const second = { ...first, start: 1, end: 3 };
    expect(unitUpdates([second, first], 'b')[0]).toMatchObject({ text: 'ba', count: 1 });
  });
});

it('cuts the units into batches of at most 16', () => {
  const items = Array.from({ length: 33 }, (_, i) => i);
  expect(batches(items).map((b) => b.length)).toEqual([16, 16, 1]);
  expect(batches([])).toEqual([]);
});

it('reads the matches with their editable unit, and leaves out those without a place', () => {
  const reply = {
    matches: [
      {
        page: 2,
        matchStart: 4,
        matchEnd: 8,
        matchedText: 'plot',
        before: 'the ',
        after: '',
        bbox: { x0: 1, y0: 2, x1: 3, y1: 4 },
        editableUnit: {
          unit_id: 'u',
          text: 'the plot',
          bbox: { x0: 0, y0: 0, x1: 9, y1: 9 },
          font_size: 9,
        },
      },
      { page: 3, matchedText: 'plot' },
      { page: 4, matchStart: 0, matchEnd: 4, matchedText: 'plot', readOnlyReason: 'x' },
    ],
  };
  const read = readReplaceMatches(reply);
  expect(read?.map((m) => [m.pageIndex, m.start, m.end, m.unit?.unit_id ?? null])).toEqual([
    [2, 4, 8, 'u'],
    [4, 0, 4, null],
  ]);
  expect(readReplaceMatches({})).toBeUndefined();
});
