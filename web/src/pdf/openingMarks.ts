// Performance marks along the path from starting the page to the first page drawn, so that where
// the opening time goes can be read from the page (performance.getEntriesByType('mark')) by a
// benchmark or a developer's console. Each step is marked once per page load: the first document
// is the one whose opening the user waits for.
export type OpeningStep =
  | 'script-start' // the bundle began to run
  | 'bridge-ready' // the shell answered the first call
  | 'session-open' // the engine opened the first document
  | 'first-bytes' // the first bytes of its PDF arrived
  | 'pdf-ready' // pdf.js read the document
  | 'page1-drawn'; // its first page was drawn

export const OPENING_MARK_PREFIX = 'wendle:';

const marked = new Set<OpeningStep>();

export function markOpening(step: OpeningStep): void {
  if (marked.has(step) || typeof performance === 'undefined') return;
  marked.add(step);
  performance.mark(OPENING_MARK_PREFIX + step);
}
