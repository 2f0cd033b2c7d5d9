// The annotations of the page shown and the stamp library: each annotation listed, its text
// edited or the annotation deleted, new ones placed on the page (a note, a text box, a highlight,
// a rectangle, an ellipse, a stamp of the library), every change previewed on the page before it
// is applied (and kept as a draft until then); and the page shown with its annotations hidden.
import { useEffect, useState } from 'react';
import { Eye, EyeOff } from 'lucide-react';
import { invokeBytes } from '../bridge/bridge';
import { errorMessage } from '../errors/messages';
import { CandidateBar } from '../panels/CandidateBar';
import { useCommandAction } from '../panels/useCommandAction';
import { useOwnedView } from '../panels/useOwnedView';
import { usePanelCandidate } from '../panels/usePanelCandidate';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { AnnotationDetail } from './AnnotationDetail';
import { AnnotationItems } from './AnnotationItems';
import { AnnotationTools } from './AnnotationTools';
import { StampLibraryView } from './StampLibraryView';
import { useAnnotationList } from './useAnnotationList';
import '../panels/panels.css';
import '../panels/objectPanels.css';

export function AnnotationsPanel(props: WorkbenchPanelProps) {
  const { doc, call, pageIndex } = props;
  const action = useCommandAction(call);
  const candidate = usePanelCandidate(props, action, 'annotation');
  const view = useOwnedView(props.onView);
  const list = useAnnotationList(doc, call, pageIndex);
  const { items, chosen } = list;
  const [hidden, setHidden] = useState(false);

  // The page without its review annotations, read whole.
  useEffect(() => {
    if (!hidden) {
      view.clear();
      return;
    }
    const args = { sessionId: doc.sessionId, expectedRevision: doc.revisionId };
    view.show({
      key: `annotations-hidden|${doc.sessionId}|${doc.revisionId}`,
      read: () => invokeBytes('editor_annotations_view', args),
    });
  }, [hidden, view, doc.sessionId, doc.revisionId]);

  const busy = action.busy;
  const error: unknown = action.error ?? list.loadError;
  return (
    <section className="panel annotations-panel" aria-label="注释">
      <div className="panel__header">
        <h3 className="panel__title">注释 · 第 {pageIndex + 1} 页</h3>
        <button
          type="button"
          className="panel__button"
          data-action="annotations-hide"
          aria-pressed={hidden}
          onClick={() => setHidden((h) => !h)}
        >
          {hidden ? <Eye size={14} /> : <EyeOff size={14} />} {hidden ? '显示注释' : '隐藏注释'}
        </button>
      </div>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {candidate.pending && (
        <CandidateBar
          pending={candidate.pending}
          busy={busy}
          onCommit={() => void candidate.commit()}
          onDiscard={candidate.discard}
        />
      )}
      <AnnotationTools panel={props} candidate={candidate} busy={busy} />
      <h4 className="panel__subtitle">本页注释</h4>
      {items === null && error == null && <p className="panel__muted">正在读取注释…</p>}
      {items?.length === 0 && <p className="panel__muted">本页没有注释。</p>}
      <AnnotationItems list={list} pageIndex={pageIndex} onHighlights={props.onHighlights} />
      {chosen && (
        <AnnotationDetail doc={doc} list={list} chosen={chosen} candidate={candidate} busy={busy} />
      )}
      <StampLibraryView {...props} action={action} candidate={candidate} />
    </section>
  );
}
