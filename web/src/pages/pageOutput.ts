// Extracting and splitting pages into new files, and merging files: the requests, the names the
// dialogs propose, and the readers of the answers (`PageOutputSummary`, `EditorBookmarkSummary`).
import { readIndex, readList, readRecord, type ReplyReader } from '../bridge/replyReader';
import { pageNumbers } from './pageEdits';

export interface PageOutputSummary {
  outputCount: number;
  totalPageCount: number;
  totalFileSize: number;
}

export const readPageOutputSummary: ReplyReader<PageOutputSummary> = (reply) => {
  const r = readRecord(reply);
  const outputCount = readIndex(r?.outputCount);
  const totalPageCount = readIndex(r?.totalPageCount);
  const totalFileSize = readIndex(r?.totalFileSize);
  if (outputCount === null || totalPageCount === null || totalFileSize === null) return undefined;
  return { outputCount, totalPageCount, totalFileSize };
};

export interface BookmarkLevel {
  level: number;
  boundaryCount: number;
  outputCount: number;
}

// One level that does not fit fails the summary: a split offered on a wrong count is worse than
// none.
export const readBookmarkSummary: ReplyReader<BookmarkLevel[]> = (reply) => {
  const r = readRecord(reply);
  if (!r || !Array.isArray(r.levels)) return undefined;
  const levels: BookmarkLevel[] = [];
  for (const value of readList(r.levels)) {
    const item = readRecord(value);
    const level = readIndex(item?.level);
    const boundaryCount = readIndex(item?.boundaryCount);
    const outputCount = readIndex(item?.outputCount);
    if (level === null || boundaryCount === null || outputCount === null) return undefined;
    levels.push({ level, boundaryCount, outputCount });
  }
  return levels;
};

// The document's name without ".pdf", or "PDF文档" when nothing is left.
export function documentStem(fileName: string): string {
  const stem = fileName.replace(/\.pdf$/i, '').trim();
  return stem === '' ? 'PDF文档' : stem;
}

// The folder of a path, with its separator; empty for a bare name.
export function folderOf(path: string | null): string {
  if (!path) return '';
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? '' : path.slice(0, cut + 1);
}

// What a save dialog proposes for a file made from the document: beside it, named after it.
export function proposedPath(fileName: string, path: string | null, suffix: string): string {
  return `${folderOf(path)}${documentStem(fileName)}${suffix}.pdf`;
}

export function extractRequest(selected: Iterable<number>) {
  return { operation: 'extract', pages: pageNumbers(selected) };
}

export type SplitMode = 'boundaries' | 'every_page' | 'fixed_count' | 'bookmarks' | 'target_size';

export interface SplitChoice {
  mode: SplitMode;
  // boundaries: the selected pages (0-based).
  selected: number[];
  pagesPerFile: number;
  bookmarkLevel: number | null;
  targetMegabytes: number;
}

const MEGABYTE = 1024 * 1024;
const MIN_TARGET_BYTES = 1024;
const MAX_TARGET_BYTES = 2 * 1024 * MEGABYTE;

// The pages per file first proposed.
export function suggestedPagesPerFile(pageCount: number): number {
  return Math.min(10, Math.max(1, pageCount - 1));
}

// Half the document's size in MB, to 0.1, between 0.1 and 10.
export function suggestedTargetMegabytes(fileSize: number): number {
  const half = Math.round((fileSize / MEGABYTE / 2) * 10) / 10;
  return Math.min(10, Math.max(0.1, half));
}

// The bookmark level first proposed: 1, else the first one listed.
export function suggestedBookmarkLevel(levels: BookmarkLevel[]): number | null {
  if (levels.some((l) => l.level === 1)) return 1;
  return levels[0]?.level ?? null;
}

// The split request of the choice, or the reason there is none yet.
export function splitRequest(
  choice: SplitChoice,
  pageCount: number,
  fileSize: number,
): { request: Record<string, unknown> } | { problem: string } {
  switch (choice.mode) {
    case 'boundaries': {
      const boundaries = pageNumbers(choice.selected).filter((page) => page < pageCount);
      if (boundaries.length === 0)
        return { problem: '请在页面面板中选择拆分位置（最后一页除外）。' };
      return { request: { operation: 'split', mode: 'boundaries', boundaries } };
    }
    case 'every_page':
      return { request: { operation: 'split', mode: 'every_page' } };
    case 'fixed_count': {
      const n = choice.pagesPerFile;
      if (!Number.isInteger(n) || n < 1 || n > pageCount - 1)
        return { problem: `每个文件的页数应为 1 到 ${pageCount - 1} 之间的整数。` };
      return { request: { operation: 'split', mode: 'fixed_count', pagesPerFile: n } };
    }
    case 'bookmarks':
      if (choice.bookmarkLevel === null) return { problem: '此文档没有可用于拆分的书签。' };
      return {
        request: { operation: 'split', mode: 'bookmarks', bookmarkLevel: choice.bookmarkLevel },
      };
    case 'target_size': {
      const bytes = Math.round(choice.targetMegabytes * MEGABYTE);
      if (!Number.isFinite(bytes) || bytes < MIN_TARGET_BYTES || bytes > MAX_TARGET_BYTES)
        return { problem: '目标大小应在 0.01 MB 到 2048 MB 之间。' };
      if (bytes >= fileSize) return { problem: '目标大小应小于文档本身的大小。' };
      return { request: { operation: 'split', mode: 'target_size', targetBytes: bytes } };
    }
  }
}
