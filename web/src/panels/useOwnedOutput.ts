// Highlights and candidates a panel put on the page view, taken down when the panel goes, and
// only those: another part's highlights or preview are left as they are.
import { useEffect, useRef } from 'react';
import type { SearchHit, ShownPreview } from '../documents/types';
import { useLatest } from './useLatest';

export interface OwnedOutput<T> {
  show: (value: T) => void;
  // Takes down what this panel shows, if anything.
  clear: () => void;
}

export function useOwned<T>(
  show: (value: T) => void,
  isShown: (value: T) => boolean,
  cleared: T,
): OwnedOutput<T> {
  const latest = useLatest(show);
  const owns = useRef(false);
  const output = useRef<OwnedOutput<T>>({
    show(value) {
      owns.current = isShown(value);
      latest.current(value);
    },
    clear() {
      if (owns.current) output.current.show(cleared);
    },
  });
  useEffect(() => () => output.current.clear(), []);
  return output.current;
}

export function useOwnedHighlights(onHighlights: (h: SearchHit[]) => void) {
  return useOwned<SearchHit[]>(onHighlights, (h) => h.length > 0, []);
}

export function useOwnedPreview(onPreview: (p: ShownPreview | null) => void) {
  return useOwned<ShownPreview | null>(onPreview, (p) => p !== null, null);
}
