// The listing of a page's text sources, read a page of the listing at a time. It is read again
// from the start when the document's revision or the page changes, and when a later page finds
// that the listing it continues no longer holds.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { isStaleListing, outcomeOf } from './callOutcome';
import { appendListing, listingRequest, readListing, type SourceListing } from './sourceReplies';
import { useLatest } from './useLatest';

export interface SourceListingState {
  listing: SourceListing | null;
  loading: boolean;
  error: unknown;
  loadMore: () => void;
  reload: () => void;
}

export function useSourceListing(
  doc: OpenDocument,
  call: DocumentCaller,
  pageIndex: number,
): SourceListingState {
  const [listing, setListing] = useState<SourceListing | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const caller = useLatest(call);
  const readNumber = useRef(0);
  const shown = useLatest(listing);

  const read = useCallback(
    async (from: SourceListing | null) => {
      const number = ++readNumber.current;
      setLoading(true);
      setError(null);
      const args = listingRequest(doc.sessionId, pageIndex, from);
      const outcome = await outcomeOf(caller.current('editor_sources', readListing, args));
      if (number !== readNumber.current || outcome === null) return;
      if (!outcome.ok && from && isStaleListing(outcome.error)) {
        void read(null);
        return;
      }
      setLoading(false);
      if (!outcome.ok) {
        setError(outcome.error);
        return;
      }
      const page = outcome.value;
      setListing((before) => (from ? appendListing(before, page) : page));
    },
    [caller, doc.sessionId, pageIndex],
  );

  useEffect(() => {
    setListing(null);
    void read(null);
    return () => {
      readNumber.current += 1;
    };
  }, [read, doc.revisionId]);

  return {
    listing,
    loading,
    error,
    loadMore: () => {
      if (shown.current?.nextOffset != null) void read(shown.current);
    },
    reload: () => void read(null),
  };
}
