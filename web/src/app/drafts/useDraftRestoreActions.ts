// What the user does with the draft being restored: a tool's candidate applied, or the draft let
// go, kept for later, retried or the restore stopped, each taking down what was shown of it; a
// library image the draft misses picked again from its file.
import { useCallback } from 'react';
import { invoke } from '../../bridge/bridge';
import { chooseImageFile } from '../../bridge/fileDialogs';
import { readCommitReply } from '../../documents/replies';
import { reattachProblem } from '../../drafts/draftImages';
import { restoredDraft } from '../../drafts/restoreFlow';
import { errorMessage } from '../../errors/messages';
import { readImageAsset } from '../../panels/pageImages';
import { baseName } from '../../shared/baseName';
import type { DraftRestoreHold } from './draftRestoreHold';

export function useDraftRestoreActions(hold: DraftRestoreHold) {
  const { latest, current, dispatch, store } = hold;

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
  }, [latest, current]);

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
  }, [latest, current, dispatch, store]);

  // The draft being restored is let go: it is no longer kept.
  const discard = useCallback(() => {
    const restoring = current.current.restoring;
    const made = restoring && restoredDraft(restoring);
    if (!restoring || !made) return;
    store?.remove(restoring.docKey, restoring.revisionId, made.id);
    if (restoring.step.status === 'editing') latest.current.text.cancel();
    else takeDown();
    dispatch({ type: 'next' });
  }, [latest, current, dispatch, store, takeDown]);

  // The draft being restored stays kept, for a later offer.
  const later = useCallback(() => {
    takeDown();
    dispatch({ type: 'next' });
  }, [dispatch, takeDown]);

  const stop = useCallback(() => {
    takeDown();
    dispatch({ type: 'stopped' });
  }, [dispatch, takeDown]);

  const retry = useCallback(() => {
    takeDown();
    dispatch({ type: 'retry' });
  }, [dispatch, takeDown]);

  // Only the same image is taken.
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
  }, [current, dispatch]);

  return {
    apply: () => void apply(),
    discard,
    later,
    stop,
    retry,
    reattach: () => void reattach(),
  };
}
