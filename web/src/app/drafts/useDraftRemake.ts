// Each draft restored is made again with what it was made with, once the tab shows the revision
// it is kept under: a text draft opens the editor on its unit with its text, font and undo
// history; a tool's draft checks its library images and previews its candidate again. A restored
// text draft is the editor's while it edits that unit; once it leaves it the restore goes on.
import { useEffect, useRef } from 'react';
import { invokeBytes } from '../../bridge/bridge';
import { issueText, readPreviewReply } from '../../documents/replies';
import type { ShownPreview } from '../../documents/types';
import { missingImages } from '../../drafts/draftImages';
import { restoredDraft, type DraftRestoreState, type RestoreStep } from '../../drafts/restoreFlow';
import { errorMessage } from '../../errors/messages';
import { readPageModel } from '../../view/pageModel';
import { editStart } from '../editing/textDrafts';
import { toolDraftCandidate } from './draftCandidates';
import type { DraftRestoreDeps, DraftRestoreHold } from './draftRestoreHold';
import { draftUnit } from './draftUnit';

export function useDraftRemake(
  deps: DraftRestoreDeps,
  state: DraftRestoreState,
  hold: DraftRestoreHold,
) {
  const { tabKey, doc } = deps;
  const { latest, current, dispatch } = hold;
  const r = state.restoring;
  const draft = r ? restoredDraft(r) : null;
  const due =
    r?.step.status === 'preparing' &&
    r.tabKey === tabKey &&
    r.docKey === (doc?.key ?? null) &&
    r.revisionId === (doc?.revisionId ?? null)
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
  }, [latest, current, dispatch, due]);

  // The edit cancelled, another unit picked, a panel's candidate in its place: the editor has left
  // the restored text draft's unit.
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
  }, [dispatch, r, draft, editingUnit]);

  return draft;
}
