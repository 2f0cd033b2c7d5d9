// The offer and the restore of a revision's drafts on the tab shown (the reducer of
// drafts/restoreFlow.ts): each arrival at a revision, and drafts carried to the one shown, are
// offered; each draft restored is made again with what it was made with: a text draft opens the
// editor on its unit with its text, font and undo history, a tool's draft checks its library
// images and previews its candidate again, which is then applied or let go here.
import { useCallback, useEffect, useMemo, useReducer, useRef } from 'react';
import { invoke, invokeBytes } from '../bridge/bridge';
import { chooseImageFile } from '../bridge/fileDialogs';
import { readCommitReply, readPreviewReply, issueText } from '../documents/replies';
import type { CommitReply, OpenDocument, ShownPreview } from '../documents/types';
import { missingImages, reattachProblem } from '../drafts/draftImages';
import { DRAFTS_MOVED_EVENT, localDraftStore, type DraftsMoved } from '../drafts/draftStore';
import {
  noDraftRestore,
  reduceDraftRestore,
  restoredDraft,
  type RestoreStep,
} from '../drafts/restoreFlow';
import { errorMessage } from '../errors/messages';
import { readImageAsset } from '../panels/pageImages';
import { readPageModel, type TextUnit } from '../view/pageModel';
import type { TabCaller } from './documentCallers';
import { baseName } from '../shared/baseName';
import { toolDraftCandidate } from './draftCandidates';
import { draftUnit } from './draftUnit';
import { editStart } from './textDrafts';
import type { EditStart, TextEditing } from './textEditState';
import type { RevisionMove } from './useTextEditing';

// What of the text editing the restore works with.
export interface RestoreTextEditing {
  editing: TextEditing | null;
  preview: ShownPreview | null;
  open: (unit: TextUnit, pageIndex: number, start: EditStart) => void;
  select: (unit: TextUnit | null, pageIndex: number) => void;
  cancel: () => void;
  showPanelPreview: (preview: ShownPreview | null) => void;
  committed: (reply: CommitReply) => void;
}

interface DraftRestoreDeps {
  tabKey: string | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  text: RestoreTextEditing;
  onGoToPage: (pageIndex: number) => void;
  onMessage: (text: string) => void;
}

export function useDraftRestore(deps: DraftRestoreDeps) {
  const { tabKey, doc } = deps;
  const [state, dispatch] = useReducer(reduceDraftRestore, noDraftRestore);
  const store = useMemo(localDraftStore, []);
  const latest = useRef(deps);
  latest.current = deps;
  const current = useRef(state);
  current.current = state;

  // Arrivals: the tab shown, its session and revision.
  useEffect(() => dispatch({ type: 'tab-shown', tabKey }), [tabKey]);
  const docKey = doc?.key ?? null;
  const sessionId = doc?.sessionId ?? null;
  const revisionId = doc?.revisionId ?? null;
  useEffect(() => {
    if (!tabKey || !store) return;
    if (docKey === null || revisionId === null) {
      dispatch({ type: 'left', tabKey });
      return;
    }
    dispatch({
      type: 'arrived',
      at: { tabKey, docKey, revisionId },
      mark: `${sessionId ?? ''}\n${docKey}\n${revisionId}`,
      drafts: store.list(docKey, revisionId),
    });
  }, [tabKey, docKey, sessionId, revisionId, store]);

  // Drafts carried to the revision shown (after the engine restarted) are offered there; those
  // carried to a document in the background, when its tab is shown.
  useEffect(() => {
    const onMoved = (event: Event) => {
      const moved = (event as CustomEvent<DraftsMoved>).detail;
      const { tabKey: shownTab, doc: shown } = latest.current;
      if (!store) return;
      if (!shownTab || moved.docKey !== shown?.key || moved.revisionId !== shown.revisionId) {
        dispatch({ type: 'drafts-kept', docKey: moved.docKey, revisionId: moved.revisionId });
        return;
      }
      const at = { tabKey: shownTab, docKey: shown.key, revisionId: shown.revisionId };
      dispatch({ type: 'drafts-arrived', at, drafts: store.list(at.docKey, at.revisionId) });
    };
    window.addEventListener(DRAFTS_MOVED_EVENT, onMoved);
    return () => window.removeEventListener(DRAFTS_MOVED_EVENT, onMoved);
  }, [store]);

  // A commit on the tab being restored takes the drafts still to come along to its revision.
  const moved = useCallback(
    (reply: CommitReply, how: RevisionMove) => {
      const r = current.current.restoring;
      if (how !== 'commit' || r?.tabKey !== latest.current.tabKey) return;
      store?.moveRevision(r.docKey, r.revisionId, reply.artifactRevisionId);
      dispatch({ type: 'committed', tabKey: r.tabKey, revisionId: reply.artifactRevisionId });
    },
    [store],
  );

  const r = state.restoring;
  const draft = r ? restoredDraft(r) : null;
  // The draft being restored is made again once the tab shows the revision it is kept under.
  const due =
    r?.step.status === 'preparing' &&
    r.tabKey === tabKey &&
    r.docKey === docKey &&
    r.revisionId === revisionId
      ? `${r.index}:${r.attempt}`
      : null;

  // Each attempt is made once, however often the effect runs while it is due.
  const started = useRef<string | null>(null);
  useEffect(() => {
    const restoring = current.current.restoring;
    const made = restoring && restoredDraft(restoring);
    const { doc: shown, caller, text, onGoToPage } = latest.current;
    if (due === null) started.current = null;
    if (due === null || started.current === due || !restoring || !made || !shown || !caller) {
      return;
    }
    started.current = due;
    const { index, attempt } = restoring;
    const still = () => {
      const now = current.current.restoring;
      return now?.index === index && now.attempt === attempt;
    };
    const report = (step: RestoreStep) => dispatch({ type: 'step', index, attempt, step });
    void (async () => {
      try {
        if (made.kind === 'text') {
          const args = { sessionId: shown.sessionId, page: made.pageIndex };
          const model = await caller.call('editor_page', readPageModel, args);
          if (model === undefined || !still()) return;
          const unit = draftUnit(model.units, made);
          if (!unit) {
            const message = `草稿所改的文字已不在第 ${made.pageIndex + 1} 页上，无法恢复。`;
            report({ status: 'failed', message });
            return;
          }
          onGoToPage(made.pageIndex);
          text.open(unit, made.pageIndex, editStart(made));
          report({ status: 'editing', unitId: unit.unit_id });
          return;
        }
        const read = (assetId: string) => invokeBytes('editor_image_bytes', { assetId });
        const missing = await missingImages(made.images, read);
        if (!still()) return;
        if (missing.length > 0) {
          report({ status: 'images-missing', missing, refused: null });
          return;
        }
        const candidate = await toolDraftCandidate(made, shown, caller.call);
        if (candidate === undefined || !still()) return;
        if ('problem' in candidate) {
          report({ status: 'failed', message: candidate.problem });
          return;
        }
        const { command, args } = candidate.preview;
        const preview = await caller.call(command, readPreviewReply, args);
        if (preview === undefined || !still()) return;
        const shownPreview: ShownPreview = { previewId: preview.previewId, kind: candidate.kind };
        if (preview.fileSize !== undefined) shownPreview.fileSize = preview.fileSize;
        onGoToPage(made.pageIndex);
        text.showPanelPreview(shownPreview);
        const warnings = preview.issues.map(issueText).filter((w) => w !== '');
        report({ status: 'shown', previewId: preview.previewId, warnings, candidate });
      } catch (error) {
        if (still()) report({ status: 'failed', message: errorMessage(error) });
      }
    })();
  }, [due]);

  // A restored text draft is the editor's while it edits that unit; once it leaves it (the edit
  // cancelled, another unit picked, a panel's candidate in its place) the restore goes on.
  const editingUnit = deps.text.editing?.unit.unit_id ?? null;
  const seenEditing = useRef<string | null>(null);
  useEffect(() => {
    if (r?.step.status !== 'editing' || draft?.kind !== 'text') {
      seenEditing.current = null;
      return;
    }
    const attempt = `${r.index}:${r.attempt}`;
    if (editingUnit === r.step.unitId) seenEditing.current = attempt;
    else if (seenEditing.current === attempt) dispatch({ type: 'next' });
  }, [r, draft, editingUnit]);

  // The end of a restore that went through every draft is told.
  const { onMessage } = deps;
  useEffect(() => {
    const finished = state.finished;
    if (finished)
      onMessage(`草稿恢复完毕：已应用 ${finished.applied} 处，共 ${finished.total} 处。`);
  }, [state.finished, onMessage]);

  // Takes the candidate of the draft being restored down, telling the engine where it asks to be.
  const takeDown = useCallback(() => {
    const step = current.current.restoring?.step;
    const { text, caller } = latest.current;
    if (step?.status === 'editing') text.select(null, 0);
    if (step?.status !== 'shown') return;
    text.showPanelPreview(null);
    const abandon = step.candidate.abandon;
    if (abandon && caller) {
      caller.call(abandon.command, () => null, abandon.args).catch(() => undefined);
    }
  }, []);

  const apply = useCallback(async () => {
    const restoring = current.current.restoring;
    const step = restoring?.step;
    const made = restoring && restoredDraft(restoring);
    const { doc: shown, caller, text } = latest.current;
    if (step?.status !== 'shown' || !made || !shown || !caller) return;
    const { index, attempt } = restoring;
    dispatch({ type: 'step', index, attempt, step: { status: 'applying' } });
    const request: Record<string, unknown> = { previewId: step.previewId };
    // Applying a candidate whose warnings are shown is the user's confirmation of them.
    if (step.warnings.length > 0) request.acceptWarnings = true;
    try {
      const args = { sessionId: shown.sessionId, request };
      const reply = await caller.call(step.candidate.commit, readCommitReply, args);
      if (reply === undefined) return;
      store?.remove(restoring.docKey, restoring.revisionId, made.id);
      text.committed(reply);
    } catch (error) {
      dispatch({
        type: 'step',
        index,
        attempt,
        step: { status: 'failed', message: errorMessage(error) },
      });
    }
  }, [store]);

  // The draft being restored is let go: it is no longer kept.
  const discard = useCallback(() => {
    const restoring = current.current.restoring;
    const made = restoring && restoredDraft(restoring);
    if (!restoring || !made) return;
    store?.remove(restoring.docKey, restoring.revisionId, made.id);
    if (restoring.step.status === 'editing') latest.current.text.cancel();
    else takeDown();
    dispatch({ type: 'next' });
  }, [store, takeDown]);

  // The draft being restored stays kept, for a later offer.
  const later = useCallback(() => {
    takeDown();
    dispatch({ type: 'next' });
  }, [takeDown]);

  const stop = useCallback(() => {
    takeDown();
    dispatch({ type: 'stopped' });
  }, [takeDown]);

  const retry = useCallback(() => {
    takeDown();
    dispatch({ type: 'retry' });
  }, [takeDown]);

  // A library image the draft uses is picked again from its file; only the same image is taken.
  const reattach = useCallback(async () => {
    const restoring = current.current.restoring;
    const step = restoring?.step;
    const wanted = step?.status === 'images-missing' ? step.missing[0] : undefined;
    if (!restoring || step?.status !== 'images-missing' || !wanted) return;
    const { index, attempt } = restoring;
    const report = (refused: string | null, missing = step.missing) =>
      dispatch({
        type: 'step',
        index,
        attempt,
        step: { status: 'images-missing', missing, refused },
      });
    try {
      const path = await chooseImageFile(`重新选择图片“${wanted.name}”`);
      if (path === null) return;
      const asset = await invoke('editor_import_image_file', readImageAsset, { imagePath: path });
      const problem = reattachProblem(wanted, asset.assetId, baseName(path));
      if (problem) {
        report(problem);
        return;
      }
      const rest = step.missing.slice(1);
      if (rest.length > 0) report(null, rest);
      else dispatch({ type: 'retry' });
    } catch (error) {
      report(errorMessage(error));
    }
  }, []);

  const offer = state.offer?.tabKey === tabKey ? state.offer : null;
  return {
    offer,
    restoring: r?.tabKey === tabKey ? r : null,
    draft,
    moved,
    accept: () => dispatch({ type: 'offer-accepted' }),
    // Closes the offer; the drafts stay for the next arrival.
    keep: () => dispatch({ type: 'offer-closed' }),
    // Closes the offer and lets every draft of the revision go.
    discardAll: () => {
      if (offer) store?.clear(offer.docKey, offer.revisionId);
      dispatch({ type: 'offer-closed' });
    },
    apply: () => void apply(),
    discard,
    later,
    stop,
    retry,
    reattach: () => void reattach(),
  };
}
