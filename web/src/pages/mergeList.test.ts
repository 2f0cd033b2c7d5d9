import { describe, expect, it } from 'vitest';
import {
  arrangeablePages,
  checkedMerge,
  itemOf,
  MAX_ARRANGED_PAGES,
  mergePages,
  moveItem,
  readMergeImport,
} from './mergeList';

describe('merge list', () => {
  const current = itemOf({ sourceId: 'current', name: 'a.pdf', pageCount: 2, fileSize: 10 });
  const other = itemOf({ sourceId: 'src-1', name: 'b.pdf', pageCount: 3, fileSize: 20 });

  it('lists the pages of each item in list order', () => {
    expect(mergePages([other, { ...current, range: '2' }])).toEqual({
      pages: [
        { sourceId: 'src-1', page: 1 },
        { sourceId: 'src-1', page: 2 },
        { sourceId: 'src-1', page: 3 },
        { sourceId: 'current', page: 2 },
      ],
    });
  });

  it('needs two sources, the open document among them, and ranges that read', () => {
    expect(mergePages([current])).toHaveProperty('problem');
    expect(mergePages([other, itemOf({ ...other, sourceId: 'src-2' })])).toHaveProperty('problem');
    expect(mergePages([current, { ...other, range: '4' }])).toHaveProperty('problem');
  });

  it('gives the pages one by one to arrange, at most 300, and checks an arranged order', () => {
    expect(
      arrangeablePages([
        { ...current, range: '2, 1' },
        { ...other, range: '3' },
      ]),
    ).toEqual({
      pages: [
        { sourceId: 'current', page: 2 },
        { sourceId: 'current', page: 1 },
        { sourceId: 'src-1', page: 3 },
      ],
    });
    const big = (pageCount: number) =>
      itemOf({ sourceId: 'src-2', name: 'c.pdf', pageCount, fileSize: 1 });
    expect(arrangeablePages([current, big(MAX_ARRANGED_PAGES - 2)])).toHaveProperty('pages');
    expect(arrangeablePages([current, big(MAX_ARRANGED_PAGES - 1)])).toHaveProperty('problem');
    expect(arrangeablePages([{ ...current, range: 'x' }])).toHaveProperty('problem');

    const arranged = [
      { sourceId: 'src-1', page: 3 },
      { sourceId: 'current', page: 1 },
      { sourceId: 'src-1', page: 1 },
    ];
    expect(checkedMerge(arranged)).toEqual({ pages: arranged });
    expect(checkedMerge(arranged.filter((p) => p.sourceId === 'src-1'))).toHaveProperty('problem');
  });

  it('moves items within the list only', () => {
    expect(moveItem(['a', 'b', 'c'], 2, -1)).toEqual(['a', 'c', 'b']);
    const list = ['a', 'b'];
    expect(moveItem(list, 0, -1)).toBe(list);
  });

  it('reads an import, and refuses one whose source does not fit', () => {
    expect(
      readMergeImport({
        sources: [{ sourceId: 's1', name: 'b.pdf', pageCount: 3, fileSize: 9 }],
        skippedDuplicates: ['/x/b.pdf'],
      }),
    ).toEqual({
      sources: [{ sourceId: 's1', name: 'b.pdf', pageCount: 3, fileSize: 9 }],
      skippedDuplicates: ['/x/b.pdf'],
    });
    expect(
      readMergeImport({ sources: [{ sourceId: '', pageCount: 1, fileSize: 1 }] }),
    ).toBeUndefined();
    expect(readMergeImport({})).toBeUndefined();
  });
});
