// The layers panel's flow: the layer state of the page shown, read again every two seconds while
// nothing is under way, a temporary view switched and drawn at once, and the view's display made
// the document's default through a candidate that is applied or let go (kept as a draft until
// then).
import { useCallback, useEffect, useRef, useState } from 'react';
import { readCommitReply, readPreviewReply } from '../documents/replies';
import { dropDraft, keepDraft, type DraftPlace } from '../drafts/draftMirror';
import { outcomeOf } from '../panels/callOutcome';
import { useCommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import { useOwnedPreview } from '../panels/useOwnedOutput';
import { useOwnedView } from '../panels/useOwnedView';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import {
  layerView,
  readLayerState,
  resetRequest,
  viewDiffers,
  viewStates,
  type LayerState,
} from './layerState';
import { layerDraft } from './layerDrafts';

const POLL_MS = 2000;

export function useLayers(props: WorkbenchPanelProps) {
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

  return {
    state,
    loadError,
    previewId,
    action,
    busy,
    hasLayers,
    steps: { changeView, prepareDefault, commit, discard },
  };
}

export type LayersFlow = ReturnType<typeof useLayers>;
