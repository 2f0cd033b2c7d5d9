// The document's layers on the page shown: each switched on or off in a temporary view that the
// page view draws at once (nothing is changed yet), then saved as the document's default display
// through a preview and its commit, which must be saved like any edit (the candidate is kept as a
// draft until it is applied or let go). The state is read again every two seconds while nothing
// is under way, so that a view changed elsewhere is followed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Eye, EyeOff, Layers, RotateCcw } from 'lucide-react';
import { readCommitReply, readPreviewReply } from '../documents/replies';
import { errorMessage } from '../errors/messages';
import { dropDraft, keepDraft, type DraftPlace } from '../drafts/draftMirror';
import { CandidateBar } from '../panels/CandidateBar';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { useOwnedView } from '../panels/useOwnedView';
import { outcomeOf } from '../panels/callOutcome';
import { useCommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import { useOwnedPreview } from '../panels/useOwnedOutput';
import {
  layerView,
  readLayerState,
  resetRequest,
  switchRequest,
  viewDiffers,
  viewStates,
  type LayerState,
} from './layerState';
import { layerDraft } from './layerDrafts';
import { MemberProjections } from './MemberProjections';
import '../panels/panels.css';
import '../panels/objectPanels.css';
import './layers.css';

const POLL_MS = 2000;

export function LayersPanel(props: WorkbenchPanelProps) {
  const { doc, call, pageIndex, onCommitted } = props;
  const caller = useLatest(call);
  const action = useCommandAction(call);
  const view = useOwnedView(props.onView);
  const candidate = useOwnedPreview(props.onPreview);
  const [state, setState] = useState<LayerState | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [previewId, setPreviewId] = useState<string | null>(null);
  const draft = useRef<DraftPlace | null>(null);
  const held = useRef<LayerState | null>(null);
  held.current = state;
  const busy = action.busy;
  const quiet = useLatest(!busy && previewId === null);

  // Takes a state read for the revision and page shown, and draws the page as it shows it.
  const take = useCallback(
    (next: LayerState) => {
      setState(next);
      view.show(viewDiffers(next) ? layerView(doc.sessionId, next) : null);
    },
    [doc.sessionId, view],
  );

  const read = useCallback(async () => {
    const args = { sessionId: doc.sessionId, page: pageIndex };
    const o = await outcomeOf(caller.current('editor_optional_content', readLayerState, args));
    if (o === null) return;
    if (!o.ok) {
      setLoadError(o.error);
      return;
    }
    setLoadError(null);
    if (o.value.revision !== doc.revisionId || o.value.page !== pageIndex) return;
    if (o.value.viewRevision !== held.current?.viewRevision || held.current.page !== pageIndex) {
      take(o.value);
    }
  }, [caller, doc.sessionId, doc.revisionId, pageIndex, take]);

  useEffect(() => {
    setPreviewId(null);
    void read();
  }, [read]);

  const hasLayers = (state?.groups.length ?? 0) > 0;
  useEffect(() => {
    if (!hasLayers) return;
    const timer = window.setInterval(() => {
      if (quiet.current) void read();
    }, POLL_MS);
    return () => window.clearInterval(timer);
  }, [hasLayers, read, quiet]);

  async function changeView(request: Record<string, unknown>) {
    const next = await action.run('editor_optional_content_view', readLayerState, {
      sessionId: doc.sessionId,
      request,
    });
    if (next) take(next);
  }

  // The view's display becomes the document's default: a candidate first, shown on the page.
  async function prepareDefault() {
    if (!state) return;
    const made = await action.run('editor_optional_content_preview', readPreviewReply, {
      sessionId: doc.sessionId,
      request: {
        expectedRevision: state.revision,
        action: 'set_default',
        configId: state.defaultConfigId,
        states: viewStates(state),
      },
    });
    if (!made) return;
    draft.current = keepDraft(doc, layerDraft(state, Date.now()));
    setPreviewId(made.previewId);
    view.clear();
    candidate.show({ previewId: made.previewId, kind: 'layer', fileSize: made.fileSize });
  }

  async function commit() {
    if (!state || !previewId) return;
    const reply = await action.run('editor_text_commit', readCommitReply, {
      sessionId: doc.sessionId,
      request: { previewId },
    });
    if (!reply) return;
    dropDraft(draft.current);
    draft.current = null;
    setPreviewId(null);
    candidate.clear();
    onCommitted(reply);
    // The committed defaults are what the view shows: it goes back to them.
    const reset = await outcomeOf(
      caller.current('editor_optional_content_view', readLayerState, {
        sessionId: doc.sessionId,
        request: resetRequest(state, reply.artifactRevisionId),
      }),
    );
    if (reset?.ok) setState(reset.value);
  }

  function discard() {
    dropDraft(draft.current);
    draft.current = null;
    setPreviewId(null);
    candidate.clear();
    if (state) take(state);
  }

  const error: unknown = action.error ?? loadError;
  return (
    <section className="panel layers-panel" aria-label="图层">
      <h3 className="panel__title">
        <Layers size={14} aria-hidden /> 图层 · 第 {pageIndex + 1} 页
      </h3>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {state && !hasLayers && <p className="panel__muted">此文档没有图层。</p>}
      {!state && error == null && <p className="panel__muted">正在读取图层…</p>}
      {hasLayers && state && (
        <>
          <ul className="layers-panel__list" data-layer-list="">
            {state.groups.map((group) => (
              <li key={group.layerId} className="layers-panel__layer">
                <label className="layers-panel__switch">
                  <input
                    type="checkbox"
                    data-layer={group.layerId}
                    checked={group.shown === true}
                    disabled={busy || previewId !== null || !group.toggleable}
                    onChange={(e) =>
                      void changeView(switchRequest(state, group.layerId, e.target.checked))
                    }
                  />
                  {group.shown ? <Eye size={14} aria-hidden /> : <EyeOff size={14} aria-hidden />}
                  <span className="layers-panel__name" title={group.name}>
                    {group.name}
                  </span>
                </label>
                <span className="panel__muted">
                  {group.shownByDefault === false ? '默认隐藏' : '默认显示'}
                  {group.memberCount > 0 ? ` · 本页 ${group.memberCount} 处` : ''}
                </span>
              </li>
            ))}
          </ul>
          {previewId === null ? (
            <div className="panel__actions">
              <button
                type="button"
                className="panel__button"
                data-action="layers-reset"
                disabled={busy || !viewDiffers(state)}
                onClick={() => void changeView(resetRequest(state))}
              >
                <RotateCcw size={14} /> 恢复默认显示
              </button>
              <button
                type="button"
                className="panel__button panel__button--primary"
                data-action="layers-save-default"
                disabled={busy || !viewDiffers(state)}
                onClick={() => void prepareDefault()}
              >
                设为文档默认
              </button>
            </div>
          ) : (
            <CandidateBar
              pending={{ previewId, description: '当前显示将成为文档的默认显示' }}
              busy={busy}
              onCommit={() => void commit()}
              onDiscard={discard}
            />
          )}
          {viewDiffers(state) && previewId === null && (
            <p className="panel__muted">页面按当前图层显示；文档本身尚未改变。</p>
          )}
          <MemberProjections sessionId={doc.sessionId} state={state} action={action} />
        </>
      )}
    </section>
  );
}
