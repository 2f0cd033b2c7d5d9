// Where the removal workspace follows the page view: the chosen marks outlined, a removal kept
// only while the page view shows it, both taken down when the workspace goes.
import { useEffect } from 'react';
import type { DocumentCaller, OpenDocument, SearchHit, ShownPreview } from '../../documents/types';
import { useLatest } from '../../panels/useLatest';
import { readDone } from '../shared/readDone';
import { command } from './removalCommand';
import type { reduceRemoval, RemovalState } from './removalState';

interface FollowedView {
  doc: OpenDocument;
  call: DocumentCaller;
  preview: ShownPreview | null;
  onPreview: (p: ShownPreview | null) => void;
  onHighlights: (h: SearchHit[]) => void;
}

// The chosen marks, page by page, as the page view outlines them.
function chosenHighlights(
  candidates: RemovalState['candidates'],
  chosen: RemovalState['chosen'],
): SearchHit[] {
  const byPage = new Map<number, SearchHit>();
  for (const c of candidates) {
    if (!chosen.has(c.candidateId) || !c.bbox) continue;
    const hit = byPage.get(c.pageIndex) ?? { pageIndex: c.pageIndex, rects: [] };
    hit.rects.push(c.bbox);
    byPage.set(c.pageIndex, hit);
  }
  return [...byPage.values()];
}

// Follows the page view: an analysis belongs to the revision it read, a removal stays only while
// the page view shows it, the chosen marks are outlined until a preview shows the pages without
// them, and leaving drops the outlines and a removal still shown.
export function usePageViewFollowing(
  props: FollowedView,
  state: RemovalState,
  dispatch: (action: Parameters<typeof reduceRemoval>[1]) => void,
) {
  const { doc, call, preview, onPreview, onHighlights } = props;
  const { removal, candidates, chosen } = state;
  useEffect(() => dispatch({ type: 'reset' }), [dispatch, doc.sessionId, doc.revisionId]);

  const shown = removal !== null && preview?.previewId === removal.previewId ? removal : null;
  useEffect(() => {
    if (removal && preview?.previewId !== removal.previewId)
      dispatch({ type: 'removal-prepared', removal: null });
  }, [dispatch, removal, preview]);

  const previewShown = shown !== null;
  useEffect(() => {
    onHighlights(previewShown ? [] : chosenHighlights(candidates, chosen));
  }, [candidates, chosen, previewShown, onHighlights]);

  const leaving = useLatest({ call, sessionId: doc.sessionId, shown, onPreview, onHighlights });
  useEffect(
    () => () => {
      const last = leaving.current;
      last.onHighlights([]);
      if (!last.shown) return;
      last.onPreview(null);
      last
        .call(
          'editor_watermark_command',
          readDone,
          command(last.sessionId, { action: 'discard-removal', previewId: last.shown.previewId }),
        )
        .catch(() => undefined);
    },
    [leaving],
  );
  return shown;
}
