// The annotations of the page shown and the stamp library: each annotation listed, its text
// edited or the annotation deleted, new ones placed on the page (a note, a text box, a highlight,
// a rectangle, an ellipse, a stamp of the library), every change previewed on the page before it
// is applied (and kept as a draft until then); and the page shown with its annotations hidden.
import { useCallback, useEffect, useState } from 'react';
import { Eye, EyeOff, MessageSquare, Stamp, Trash2 } from 'lucide-react';
import { invokeBytes } from '../bridge/bridge';
import { errorMessage } from '../errors/messages';
import { CandidateBar } from '../panels/CandidateBar';
import { usePanelCandidate } from '../panels/usePanelCandidate';
import { useOwnedView } from '../panels/useOwnedView';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { outcomeOf } from '../panels/callOutcome';
import { useCommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import { annotationDraft } from './annotationDrafts';
import {
  annotationOperation,
  createPatch,
  deletePatch,
  newClientId,
  readAnnotationList,
  subtypeLabel,
  updatePatch,
  type AnnotationTool,
  type PageAnnotation,
} from './annotationEdits';
import { StampLibraryView } from './StampLibraryView';
import '../panels/panels.css';
import '../panels/objectPanels.css';

const TOOLS: { tool: AnnotationTool; label: string; size: [number, number] }[] = [
  { tool: 'Text', label: '便签', size: [24, 24] },
  { tool: 'FreeText', label: '文本框', size: [160, 40] },
  { tool: 'Highlight', label: '高亮', size: [120, 16] },
  { tool: 'Square', label: '矩形', size: [120, 80] },
  { tool: 'Circle', label: '椭圆', size: [120, 80] },
];

export function AnnotationsPanel(props: WorkbenchPanelProps) {
  const { doc, call, pageIndex, onPlace } = props;
  const caller = useLatest(call);
  const action = useCommandAction(call);
  const candidate = usePanelCandidate(props, action, 'annotation');
  const view = useOwnedView(props.onView);
  const [items, setItems] = useState<PageAnnotation[] | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [draftText, setDraftText] = useState('');
  const [newText, setNewText] = useState('');
  const [hidden, setHidden] = useState(false);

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

  const placeNew = useCallback(
    (tool: AnnotationTool, label: string, size: [number, number]) => {
      onPlace({
        prompt: `在页面上点击或拖动，放置${label}`,
        size,
        onPlaced: (place) => {
          onPlace(null);
          const patch = createPatch(tool, place.rect, newText, newClientId());
          const operation = annotationOperation(doc.revisionId, place.pageIndex, patch);
          const description = `在第 ${place.pageIndex + 1} 页添加${label}`;
          void candidate.preview(
            [operation],
            description,
            annotationDraft(operation, description, Date.now()),
          );
        },
        onCancel: () => onPlace(null),
      });
    },
    [onPlace, newText, candidate, doc.revisionId],
  );

  // An edit of the annotation chosen, previewed and kept as a draft.
  const previewEdit = (page: number, patch: Record<string, unknown>, description: string) => {
    const operation = annotationOperation(doc.revisionId, page, patch);
    void candidate.preview(
      [operation],
      description,
      annotationDraft(operation, description, Date.now()),
    );
  };

  const chosen = items?.find((item) => item.annotationId === selected) ?? null;
  const busy = action.busy;
  const error: unknown = action.error ?? loadError;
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
      <label className="panel__field">
        新注释的文字
        <textarea
          className="object-panel__text"
          data-annotation-text=""
          value={newText}
          placeholder="便签或文本框中的文字"
          onChange={(e) => setNewText(e.target.value)}
        />
      </label>
      <div className="object-panel__tools">
        {TOOLS.map(({ tool, label, size }) => (
          <button
            key={tool}
            type="button"
            className="panel__button"
            data-annotation-tool={tool}
            disabled={busy || candidate.pending !== null}
            onClick={() => placeNew(tool, label, size)}
          >
            {label}
          </button>
        ))}
      </div>
      <h4 className="panel__subtitle">本页注释</h4>
      {items === null && error == null && <p className="panel__muted">正在读取注释…</p>}
      {items?.length === 0 && <p className="panel__muted">本页没有注释。</p>}
      <ul className="object-panel__list" data-annotation-list="">
        {items?.map((item) => (
          <li
            key={item.annotationId}
            className={
              'object-panel__item' +
              (item.annotationId === selected ? ' object-panel__item--selected' : '')
            }
          >
            <button
              type="button"
              className="panel__row-button"
              data-annotation={item.annotationId}
              onClick={() => {
                setSelected(item.annotationId);
                setDraftText(item.contents);
                if (item.rect) props.onHighlights([{ pageIndex, rects: [item.rect] }]);
              }}
            >
              {item.subtype === 'Stamp' ? <Stamp size={14} /> : <MessageSquare size={14} />}
              <span className="object-panel__label">
                {subtypeLabel(item.subtype)}
                {item.stampText ? `：${item.stampText}` : item.contents ? `：${item.contents}` : ''}
              </span>
            </button>
          </li>
        ))}
      </ul>
      {chosen && (
        <div className="candidate-bar" data-annotation-detail={chosen.annotationId}>
          <p className="panel__note">
            {subtypeLabel(chosen.subtype)}
            {chosen.author ? ` · ${chosen.author}` : ''}
          </p>
          {chosen.editable && chosen.subtype !== 'Stamp' && (
            <textarea
              className="object-panel__text"
              value={draftText}
              onChange={(e) => setDraftText(e.target.value)}
            />
          )}
          <div className="panel__actions">
            {chosen.editable && chosen.subtype !== 'Stamp' && (
              <button
                type="button"
                className="panel__button"
                data-action="annotation-update"
                disabled={busy || draftText === chosen.contents || candidate.pending !== null}
                onClick={() =>
                  previewEdit(
                    chosen.page,
                    updatePatch(chosen.annotationId, draftText),
                    `修改第 ${chosen.page + 1} 页${subtypeLabel(chosen.subtype)}的文字`,
                  )
                }
              >
                保存修改
              </button>
            )}
            {chosen.removable && (
              <button
                type="button"
                className="panel__button panel__button--danger"
                data-action="annotation-delete"
                disabled={busy || candidate.pending !== null}
                onClick={() =>
                  previewEdit(
                    chosen.page,
                    deletePatch(items ?? [], chosen.annotationId),
                    `删除第 ${chosen.page + 1} 页的${subtypeLabel(chosen.subtype)}`,
                  )
                }
              >
                <Trash2 size={14} /> 删除
              </button>
            )}
          </div>
        </div>
      )}
      <StampLibraryView {...props} action={action} candidate={candidate} />
    </section>
  );
}
