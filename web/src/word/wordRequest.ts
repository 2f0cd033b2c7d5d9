// What the Word dialog asks the engine for: the pages (all of them, the one shown, or a typed
// list of distinct pages, never more than 100), the way of converting and the style reference,
// as the `WordRequest` of editor_word_start.
import { parsePageRange } from '../shared/pageRange';

export const MAX_WORD_PAGES = 100;

export type WordPageChoice = 'all' | 'current' | 'typed';
export type WordMode = 'preserve' | 'reflow';

export interface WordChoice {
  pages: WordPageChoice;
  typed: string;
  mode: WordMode;
  // A style imported in this session; sent only when re-flowing.
  styleId: string | null;
}

// The 1-based pages chosen, in the order given, or what stands in the way.
export function wordPages(
  choice: WordChoice,
  pageCount: number,
  currentPage: number,
): { pages: number[] } | { problem: string } {
  let pages: number[];
  if (choice.pages === 'current') {
    pages = [currentPage + 1];
  } else if (choice.pages === 'all') {
    pages = Array.from({ length: pageCount }, (_, i) => i + 1);
  } else {
    const typed = parsePageRange(choice.typed, pageCount);
    if (typed === null) return { problem: `请填写 1 到 ${pageCount} 之间的页码，例如 1-3, 5。` };
    pages = [...new Set(typed)];
  }
  if (pages.length > MAX_WORD_PAGES)
    return { problem: `一次最多转换 ${MAX_WORD_PAGES} 页，请指定要转换的页面。` };
  return { pages };
}

export function wordRequest(
  choice: WordChoice,
  pages: number[],
  revisionId: string,
  requestId: string,
): Record<string, unknown> {
  const request: Record<string, unknown> = {
    requestId,
    expectedRevision: revisionId,
    pages,
    format: 'word',
    options: { mode: choice.mode, allowRaster: false, requireVisual: false },
  };
  if (choice.mode === 'reflow' && choice.styleId !== null) request.styleId = choice.styleId;
  return request;
}
