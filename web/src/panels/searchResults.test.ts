import { describe, expect, it } from 'vitest';
import {
  groupByPage,
  orderedMatches,
  queryProblem,
  rampedSearchBatches,
  readSearchReply,
  searchBatches,
  stepHit,
  toHighlights,
} from './searchResults';

const match = (id: string, page: number, bbox: unknown = { x0: 10, y0: 700, x1: 40, y1: 712 }) => ({
  id,
  page,
  occurrence: 0,
  matchStart: 0,
  matchEnd: 5,
  before: 'say ',
  matchedText: 'hello',
  after: ' now',
  bbox,
});

describe('search batches', () => {
  it.each([
    [0, []],
    [3, [[0, 1, 2]]],
    [8, [[0, 1, 2, 3, 4, 5, 6, 7]]],
    [17, [[0, 1, 2, 3, 4, 5, 6, 7], [8, 9, 10, 11, 12, 13, 14, 15], [16]]],
  ])('cuts %i pages into calls of at most eight, every page once', (count, batches) => {
    expect(searchBatches(count)).toEqual(batches);
  });
});

describe("a search panel's calls", () => {
  it.each([
    [0, []],
    [1, [[0]]],
    [3, [[0], [1], [2]]],
    [8, [[0], [1], [2, 3], [4, 5, 6, 7]]],
    [15, [[0], [1], [2, 3], [4, 5, 6, 7], [8, 9, 10, 11], [12, 13, 14]]],
  ])(
    'read the first of %i pages a few at a time, then four a call, every page once',
    (count, batches) => {
      expect(rampedSearchBatches(count)).toEqual(batches);
    },
  );
});

describe('queries', () => {
  it.each([
    ['', 'empty'],
    ['  \t', 'empty'],
    ['\u3000\n', 'empty'],
    ['中'.repeat(200), null],
    ['中'.repeat(201), 'too-long'],
    ['😀'.repeat(200), null],
    [' needle ', null],
  ])('%j -> %s', (query, problem) => {
    expect(queryProblem(query)).toBe(problem);
  });
});

describe('search replies', () => {
  it('reads matches with their context and box, and the pages that failed or hold no text', () => {
    const read = readSearchReply({
      schemaVersion: 1,
      revision: 'r1',
      matches: [match('m1', 2, { x0: 40, y0: 712, x1: 10, y1: 700 })],
      failedPages: [3],
      noTextPages: [0, 1],
    });
    expect(read!.matches).toEqual([
      {
        id: 'm1',
        pageIndex: 2,
        before: 'say ',
        text: 'hello',
        after: ' now',
        rect: [10, 700, 40, 712],
      },
    ]);
    expect(read!.failedPages).toEqual([3]);
    expect(read!.noTextPages).toEqual([0, 1]);
  });

  it('takes the outline when the box is missing, and drops matches without a page', () => {
    const quad = [
      [5, 5],
      [9, 5],
      [9, 1],
      [5, 1],
    ];
    const read = readSearchReply({
      matches: [
        { ...match('q', 0, null), selectionQuad: quad },
        { ...match('x', 0), page: -1 },
      ],
    });
    expect(read!.matches.map((m) => [m.id, m.rect])).toEqual([['q', [5, 1, 9, 5]]]);
  });

  it.each([[null], [{ matches: 'x' }], [{ failedPages: [] }], [[]]])(
    'refuses a reply without its list of matches: %j',
    (reply) => {
      expect(readSearchReply(reply)).toBeUndefined();
    },
  );
});

describe('grouping, highlights and stepping', () => {
  const matches = readSearchReply({
    matches: [match('a', 4), match('b', 1), match('c', 4, null), match('d', 1)],
  })!.matches;

  it('groups by page ascending and keeps the found order within a page', () => {
    expect(groupByPage(matches).map((g) => [g.pageIndex, g.matches.map((m) => m.id)])).toEqual([
      [1, ['b', 'd']],
      [4, ['a', 'c']],
    ]);
    expect(orderedMatches(matches).map((m) => m.id)).toEqual(['b', 'd', 'a', 'c']);
  });

  it('gives the page view the boxes it can place, per page', () => {
    expect(toHighlights(matches)).toEqual([
      {
        pageIndex: 1,
        rects: [
          [10, 700, 40, 712],
          [10, 700, 40, 712],
        ],
      },
      { pageIndex: 4, rects: [[10, 700, 40, 712]] },
    ]);
    expect(toHighlights(readSearchReply({ matches: [match('z', 0, null)] })!.matches)).toEqual([]);
  });

  it.each([
    [null, 3, 1, 0],
    [null, 3, -1, 2],
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [7, 3, 1, 0],
    [null, 0, 1, null],
    [0, 1, -1, 0],
  ] as const)('from %s of %i, step %i -> %s', (current, count, step, next) => {
    expect(stepHit(current, count, step)).toBe(next);
  });
});
