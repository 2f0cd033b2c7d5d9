// The merge dialog's list: the open document ("current") and the files imported for merging, each
// with the pages of it that go into the merged file, in list order; the answer of an import
// (`EditorMergeImportResult`) and the page list of a merge. Page numbers are 1-based.
import {
  readId,
  readIndex,
  readList,
  readRecord,
  readText,
  readTexts,
  type ReplyReader,
} from '../bridge/replyReader';
import { parsePageRange } from '../shared/pageRange';

export interface MergeSource {
  sourceId: string;
  name: string;
  pageCount: number;
  fileSize: number;
}

export interface MergeItem extends MergeSource {
  // The pages taken, as the user writes them: "1-3, 5".
  range: string;
}

export interface MergeImport {
  sources: MergeSource[];
  skippedDuplicates: string[];
}

export const CURRENT_SOURCE = 'current';

const readMergeSource = (value: unknown): MergeSource | undefined => {
  const r = readRecord(value);
  const sourceId = readId(r?.sourceId);
  const pageCount = readIndex(r?.pageCount);
  const fileSize = readIndex(r?.fileSize);
  if (!r || sourceId === null || pageCount === null || fileSize === null) return undefined;
  return { sourceId, name: readText(r.name) ?? sourceId, pageCount, fileSize };
};

export const readMergeImport: ReplyReader<MergeImport> = (reply) => {
  const r = readRecord(reply);
  if (!r || !Array.isArray(r.sources)) return undefined;
  const sources: MergeSource[] = [];
  for (const value of readList(r.sources)) {
    const source = readMergeSource(value);
    if (!source) return undefined;
    sources.push(source);
  }
  return { sources, skippedDuplicates: readTexts(r.skippedDuplicates) };
};

export function wholeRange(pageCount: number): string {
  return pageCount <= 1 ? '1' : `1-${pageCount}`;
}

export function itemOf(source: MergeSource): MergeItem {
  return { ...source, range: wholeRange(source.pageCount) };
}

export interface MergePage {
  sourceId: string;
  page: number;
}

// The merged file's pages, or what stands in the way: a range that does not read, fewer than
// two pages from two sources, or no page of the open document.
export function mergePages(items: MergeItem[]): { pages: MergePage[] } | { problem: string } {
  const pages: MergePage[] = [];
  for (const item of items) {
    const numbers = parsePageRange(item.range, item.pageCount);
    if (numbers === null)
      return {
        problem: `“${item.name}”的页码范围无效，请填写 1 到 ${item.pageCount} 之间的页码。`,
      };
    for (const page of numbers) pages.push({ sourceId: item.sourceId, page });
  }
  const sources = new Set(pages.map((p) => p.sourceId));
  if (pages.length < 2 || sources.size < 2)
    return { problem: '请至少选择两个文件中的两页来合并。' };
  if (!sources.has(CURRENT_SOURCE)) return { problem: '合并的页面中须包含当前文档的页面。' };
  return { pages };
}

// Moves the item at `index` by `step` places; the list as it was when it cannot move.
export function moveItem<T>(items: T[], index: number, step: number): T[] {
  const target = index + step;
  if (index < 0 || index >= items.length || target < 0 || target >= items.length) return items;
  const next = [...items];
  const [item] = next.splice(index, 1);
  next.splice(target, 0, item as T);
  return next;
}
