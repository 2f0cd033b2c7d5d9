// The annotations of the page shown, read for every page and revision, and the one chosen with
// the text being written for it.
import { useEffect, useState } from 'react';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { outcomeOf } from '../panels/callOutcome';
import { useLatest } from '../panels/useLatest';
import { readAnnotationList, type PageAnnotation } from './annotationEdits';

export function useAnnotationList(doc: OpenDocument, call: DocumentCaller, pageIndex: number) {
  const caller = useLatest(call);
  const [items, setItems] = useState<PageAnnotation[] | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [draftText, setDraftText] = useState('');

  useEffect(() => {
    let live = true;
    setItems(null);
    setSelected(null);
    const args = { sessionId: doc.sessionId, expectedRevision: doc.revisionId, page: pageIndex };
    void outcomeOf(caller.current('editor_annotations', readAnnotationList, args)).then((o) => {
      if (!live || o === null) return;
      if (o.ok) {
        setItems(o.value.items);
        setLoadError(null);
      } else {
        setLoadError(o.error);
      }
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId, pageIndex]);

  const choose = (item: PageAnnotation) => {
    setSelected(item.annotationId);
    setDraftText(item.contents);
  };
  const chosen = items?.find((item) => item.annotationId === selected) ?? null;
  return { items, loadError, selected, chosen, draftText, setDraftText, choose };
}

export type AnnotationList = ReturnType<typeof useAnnotationList>;
