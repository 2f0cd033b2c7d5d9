// A rendition a panel put on the page view, taken down when the panel goes, and only that one.
import { useOwned } from './useOwnedOutput';
import type { DocumentView } from '../documents/documentView';

export function useOwnedView(onView: (view: DocumentView | null) => void) {
  return useOwned<DocumentView | null>(onView, (view) => view !== null, null);
}
