// The search panel's search: one job at a time (searchJob.ts); a new search or the panel going
// stops the one before it. It starts from the results the panel had when it last went, if any.
import { useEffect, useRef, useState } from 'react';
import type { DocumentCaller, OpenDocument, SearchHit } from '../documents/types';
import { outcomeOf } from './callOutcome';
import type { SearchRun } from './searchHits';
import { startSearchJob } from './searchJob';
import { rampedSearchBatches, readSearchReply } from './searchResults';

export function useDocumentSearch(
  doc: OpenDocument,
  call: DocumentCaller,
  onHighlights: (hits: SearchHit[]) => void,
  resumed: SearchRun | null,
) {
  const [run, setRun] = useState<SearchRun | null>(resumed);
  const job = useRef<{ stop: () => void } | null>(null);

  function stop() {
    job.current?.stop();
    job.current = null;
  }

  function start(query: string) {
    stop();
    onHighlights([]);
    const args = { sessionId: doc.sessionId, query, revision: doc.revisionId };
    job.current = startSearchJob({
      query,
      batches: rampedSearchBatches(doc.pageCount),
      search: (pages) => outcomeOf(call('editor_search', readSearchReply, { ...args, pages })),
      onRun: setRun,
      onHighlights,
    });
  }

  useEffect(() => () => job.current?.stop(), []);

  return { run, start, stop, clear: () => setRun(null) };
}
