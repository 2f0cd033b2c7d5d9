// One search of a whole document, batch by batch: a few calls in flight at once, so that the
// engine always has pages to read while an answer travels back; the answers added in page order
// as they arrive; and what the panel shows published at most every SEARCH_PUBLISH_MS rather than
// once per batch (a long document's search would otherwise re-render the list and the page view
// hundreds of times), but for the first answer and the first hits, which are shown as they come.
// The page view's boxes follow only every SEARCH_HIGHLIGHTS_EVERY publications (and the first
// hits, and the end): each of them renders the whole workspace, where the list renders only the
// panel. On a machine whose cores the engine's reading fills, every publication of a long search
// is time the page's frames wait for. Stopping it makes no further calls and drops the answers
// still on their way.
import type { SearchHit } from '../documents/types';
import type { Outcome } from './callOutcome';
import { addBatch, emptyHits, type SearchRun } from './searchHits';
import type { SearchBatchResult } from './searchResults';

export const SEARCH_CALLS_IN_FLIGHT = 4;
export const SEARCH_PUBLISH_MS = 300;
export const SEARCH_HIGHLIGHTS_EVERY = 3;

export interface SearchJobOptions {
  query: string;
  batches: number[][];
  // One batch's call, settled (null: dropped, the document has left the revision searched).
  search: (pages: number[]) => Promise<Outcome<SearchBatchResult>>;
  onRun: (run: SearchRun) => void;
  // Called with the boxes of every page found so far, when there are more of them and they are
  // due (see above).
  onHighlights: (hits: SearchHit[]) => void;
}

export function startSearchJob(options: SearchJobOptions): { stop: () => void } {
  const { query, batches, search, onRun, onHighlights } = options;
  const hits = emptyHits();
  const landed = new Map<number, SearchBatchResult>();
  let sent = 0;
  let added = 0;
  let inFlight = 0;
  let searchedPages = 0;
  let version = 0;
  let stopped = false;
  let shownHighlights = 0;
  let publishedSinceHighlights = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const publish = (done: boolean, error: unknown = null) => {
    cancelTimer();
    version += 1;
    onRun({ query, hits, version, searchedPages, done, error });
    publishedSinceHighlights += 1;
    const due =
      done || shownHighlights === 0 || publishedSinceHighlights >= SEARCH_HIGHLIGHTS_EVERY;
    if (due && hits.highlights.length !== shownHighlights) {
      shownHighlights = hits.highlights.length;
      publishedSinceHighlights = 0;
      onHighlights(hits.highlights.slice());
    }
  };
  const stop = () => {
    stopped = true;
    cancelTimer();
  };

  const land = (index: number, batch: SearchBatchResult) => {
    landed.set(index, batch);
    const first = added === 0;
    const hadHits = hits.matches.length > 0;
    for (let next = landed.get(added); next; next = landed.get(added)) {
      landed.delete(added);
      addBatch(hits, next);
      searchedPages += batches[added]?.length ?? 0;
      added += 1;
    }
    if (added === batches.length) {
      stop();
      publish(true);
    } else if ((first && added > 0) || (!hadHits && hits.matches.length > 0)) {
      publish(false); // the first answer, and the first hits, are shown at once
    } else {
      timer ??= setTimeout(() => {
        publish(false);
      }, SEARCH_PUBLISH_MS);
    }
  };

  const send = () => {
    while (!stopped && inFlight < SEARCH_CALLS_IN_FLIGHT && sent < batches.length) {
      const index = sent;
      sent += 1;
      inFlight += 1;
      void search(batches[index] ?? []).then((outcome) => {
        inFlight -= 1;
        if (stopped) return;
        if (outcome === null) {
          stop();
        } else if (!outcome.ok) {
          stop();
          publish(true, outcome.error);
        } else {
          land(index, outcome.value);
          send();
        }
      });
    }
  };

  publish(batches.length === 0);
  send();
  return { stop };
}
