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

// The most pages the user arranges one by one.
export const MAX_ARRANGED_PAGES = 300;

type Planned = { pages: MergePage[] } | { problem: string };

// The pages of the items in list order, each item's range in its order; a range that does not
// read stands in the way.
function rangePages(items: MergeItem[]): Planned {
  const pages: MergePage[] = [];
  for (const item of items) {
    const numbers = parsePageRange(item.range, item.pageCount);
    if (numbers === null)
      return {
        problem: `“${item.name}”的页码范围无效，请填写 1 到 ${item.pageCount} 之间的页码。`,
      };
    for (const page of numbers) pages.push({ sourceId: item.sourceId, page });
  }
  return { pages };
}

// A list of pages as the merged file, or what stands in the way: fewer than two pages from two
// sources, or no page of the open document.
export function checkedMerge(pages: MergePage[]): Planned {
  const sources = new Set(pages.map((p) => p.sourceId));
  if (pages.length < 2 || sources.size < 2)
    return { problem: '请至少选择两个文件中的两页来合并。' };
  if (!sources.has(CURRENT_SOURCE)) return { problem: '合并的页面中须包含当前文档的页面。' };
  return { pages };
}

// The merged file's pages as the items give them, or what stands in the way.
export function mergePages(items: MergeItem[]): Planned {
  const listed = rangePages(items);
  return 'pages' in listed ? checkedMerge(listed.pages) : listed;
}

// The pages the items give, to be arranged one by one; too many pages stand in the way.
export function arrangeablePages(items: MergeItem[]): Planned {
  const listed = rangePages(items);
  if ('pages' in listed && listed.pages.length > MAX_ARRANGED_PAGES)
    return {
      problem: `逐页排列最多 ${MAX_ARRANGED_PAGES} 页，当前选择了 ${listed.pages.length} 页，请缩小页码范围。`,
    };
  return listed;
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
