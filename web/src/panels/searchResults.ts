// The search of a whole document, done a few pages per call, and what its answers become: hits
// grouped by page for the results list, rectangles for the page view and a cursor that steps
// from hit to hit.
import type { PdfRect } from '../bridge/pdfRect';
import type { SearchHit } from '../documents/types';
import {
  readIndex,
  readList,
  readRecord,
  readRect,
  readText,
  rectOfQuad,
  type ReplyReader,
} from '../bridge/replyReader';

// The shell refuses a search of more pages than this in one call, and queries longer than
// SEARCH_QUERY_MAX_CHARS characters or made only of white space.
export const SEARCH_PAGES_PER_CALL = 8;
export const SEARCH_QUERY_MAX_CHARS = 200;

export interface SearchMatch {
  id: string;
  pageIndex: number;
  before: string;
  text: string;
  after: string;
  rect: PdfRect | null;
}

export interface SearchBatchResult {
  matches: SearchMatch[];
  failedPages: number[];
  noTextPages: number[];
}

export interface PageGroup {
  pageIndex: number;
  matches: SearchMatch[];
}

// Why a query cannot be sent, or null when it can. Characters are counted as code points, as
// the shell counts them, and white space of any script counts as blank.
export function queryProblem(query: string): 'empty' | 'too-long' | null {
  if (query.trim() === '') return 'empty';
  if (Array.from(query).length > SEARCH_QUERY_MAX_CHARS) return 'too-long';
  return null;
}

// Every page of the document, in order, cut into calls the shell accepts.
export function searchBatches(pageCount: number): number[][] {
  const batches: number[][] = [];
  for (let start = 0; start < pageCount; start += SEARCH_PAGES_PER_CALL) {
    const end = Math.min(pageCount, start + SEARCH_PAGES_PER_CALL);
    batches.push(Array.from({ length: end - start }, (_, i) => start + i));
  }
  return batches;
}

// The search panel's calls read fewer pages than the shell accepts: the answer to a call is
// parsed in one piece on the page's thread, and a long search's answers of eight pages (up to
// 350 kB each, often two landing together) held its frames back where the engine's reading
// filled the cores. The first calls read fewer still, so that the first pages' hits come back as
// soon as those pages are read; calls are answered and shown in page order, so the first hit
// waits for every call before it.
export const SEARCH_PANEL_PAGES_PER_CALL = 4;
export const SEARCH_FIRST_CALL_PAGES = [1, 1, 2];

// Every page of the document, in order: the first calls as SEARCH_FIRST_CALL_PAGES gives them,
// then SEARCH_PANEL_PAGES_PER_CALL a call.
export function rampedSearchBatches(pageCount: number): number[][] {
  const batches: number[][] = [];
  let start = 0;
  for (let call = 0; start < pageCount; call += 1) {
    const size = SEARCH_FIRST_CALL_PAGES[call] ?? SEARCH_PANEL_PAGES_PER_CALL;
    const end = Math.min(pageCount, start + size);
    batches.push(Array.from({ length: end - start }, (_, i) => start + i));
    start = end;
  }
  return batches;
}

function readMatch(value: unknown): SearchMatch | null {
  const record = readRecord(value);
  const pageIndex = readIndex(record?.page);
  if (!record || pageIndex === null) return null;
  return {
    id: readText(record.id) ?? '',
    pageIndex,
    before: readText(record.before) ?? '',
    text: readText(record.matchedText) ?? '',
    after: readText(record.after) ?? '',
    rect: readRect(record.bbox) ?? rectOfQuad(record.selectionQuad),
  };
}

function readPages(value: unknown): number[] {
  return readList(value)
    .map(readIndex)
    .filter((p): p is number => p !== null);
}

// One call's answer; matches without a page are left out rather than placed on page 1. An answer
// without its list of matches does not fit.
export const readSearchReply: ReplyReader<SearchBatchResult> = (reply) => {
  const record = readRecord(reply);
  if (!Array.isArray(record?.matches)) return undefined;
  return {
    matches: readList(record.matches)
      .map(readMatch)
      .filter((m): m is SearchMatch => m !== null),
    failedPages: readPages(record.failedPages),
    noTextPages: readPages(record.noTextPages),
  };
};

// Hits by page in page order; within a page they keep the order the engine found them in. The
// hit order of the list is the order next/previous walk through.
export function groupByPage(matches: SearchMatch[]): PageGroup[] {
  const byPage = new Map<number, SearchMatch[]>();
  for (const match of matches) {
    const list = byPage.get(match.pageIndex) ?? [];
    list.push(match);
    byPage.set(match.pageIndex, list);
  }
  return [...byPage.entries()]
    .sort(([a], [b]) => a - b)
    .map(([pageIndex, list]) => ({ pageIndex, matches: list }));
}

// The hits in list order: grouped by page, pages ascending.
export function orderedMatches(matches: SearchMatch[]): SearchMatch[] {
  return groupByPage(matches).flatMap((group) => group.matches);
}

// Rectangles for the page view, one entry per page that has a hit with a known place.
export function toHighlights(matches: SearchMatch[]): SearchHit[] {
  return groupByPage(matches)
    .map((group) => ({
      pageIndex: group.pageIndex,
      rects: group.matches.map((m) => m.rect).filter((r): r is PdfRect => r !== null),
    }))
    .filter((hit) => hit.rects.length > 0);
}

// The hit after (step 1) or before (step -1) `current`, wrapping at either end; with no hit
// chosen yet, next starts at the first and previous at the last.
export function stepHit(current: number | null, count: number, step: 1 | -1): number | null {
  if (count <= 0) return null;
  if (current === null || current < 0 || current >= count) return step === 1 ? 0 : count - 1;
  return (current + step + count) % count;
}
