import { describe, expect, it } from 'vitest';
import {
  proposedPath,
  readBookmarkSummary,
  readPageOutputSummary,
  splitRequest,
  suggestedBookmarkLevel,
  suggestedTargetMegabytes,
  type SplitChoice,
} from './pageOutput';

const MB = 1024 * 1024;

describe('page output', () => {
  it('proposes a name beside the document', () => {
    expect(proposedPath('报告.PDF', '/home/u/docs/报告.PDF', '-提取')).toBe(
      '/home/u/docs/报告-提取.pdf',
    );
    expect(proposedPath('.pdf', null, '-合并')).toBe('PDF文档-合并.pdf');
  });

  const choice = (change: Partial<SplitChoice>): SplitChoice => ({
    mode: 'boundaries',
    selected: [],
    pagesPerFile: 2,
    bookmarkLevel: 1,
    targetMegabytes: 1,
    ...change,
  });

  it.each([
    [
      'after the selected pages, the last aside',
      { selected: [4, 0, 9] },
      { mode: 'boundaries', boundaries: [1, 5] },
    ],
    ['after the last page only', { selected: [9] }, null],
    ['every page', { mode: 'every_page' as const }, { mode: 'every_page' }],
    [
      'a fixed count',
      { mode: 'fixed_count' as const, pagesPerFile: 9 },
      { mode: 'fixed_count', pagesPerFile: 9 },
    ],
    ['a count of the whole document', { mode: 'fixed_count' as const, pagesPerFile: 10 }, null],
    [
      'a bookmark level',
      { mode: 'bookmarks' as const, bookmarkLevel: 2 },
      { mode: 'bookmarks', bookmarkLevel: 2 },
    ],
    ['no bookmark level', { mode: 'bookmarks' as const, bookmarkLevel: null }, null],
    [
      'a size in bytes',
      { mode: 'target_size' as const, targetMegabytes: 0.5 },
      { mode: 'target_size', targetBytes: MB / 2 },
    ],
    ['a size of the whole file', { mode: 'target_size' as const, targetMegabytes: 3 }, null],
    ['a size below 1 KB', { mode: 'target_size' as const, targetMegabytes: 0.0005 }, null],
  ])('splits %s', (_name, change, request) => {
    const made = splitRequest(choice(change), 10, 3 * MB);
    if (request === null) expect(made).toHaveProperty('problem');
    else expect(made).toEqual({ request: { operation: 'split', ...request } });
  });

  it('suggests a level and a size', () => {
    expect(suggestedBookmarkLevel([{ level: 2, boundaryCount: 1, outputCount: 2 }])).toBe(2);
    expect(suggestedBookmarkLevel([])).toBeNull();
    expect(suggestedTargetMegabytes(3 * MB)).toBe(1.5);
    expect(suggestedTargetMegabytes(100)).toBe(0.1);
    expect(suggestedTargetMegabytes(100 * MB)).toBe(10);
  });

  it('reads the summaries, refusing a part that does not fit', () => {
    expect(readPageOutputSummary({ outputCount: 1, totalPageCount: 2, totalFileSize: 3 })).toEqual({
      outputCount: 1,
      totalPageCount: 2,
      totalFileSize: 3,
    });
    expect(
      readPageOutputSummary({ outputCount: 1, totalPageCount: -2, totalFileSize: 3 }),
    ).toBeUndefined();
    expect(readBookmarkSummary({ levels: [] })).toEqual([]);
    expect(readBookmarkSummary({ levels: [{ level: 1, boundaryCount: 2 }] })).toBeUndefined();
    expect(readBookmarkSummary({})).toBeUndefined();
  });
});
