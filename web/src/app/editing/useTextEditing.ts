// Editing one text unit of the shown document: the in-place editor's text, font and undo history
// (mirrored as a draft), the candidate the preview made (useTextPreview.ts) and its commit; and
// undo and redo of the document's history. What is shown is the reducer of textEditState.ts;
// this hook runs the commands.
import { useCallback, useEffect, useMemo, useReducer, useRef, type Dispatch } from 'react';
import { readCommitReply } from '../../documents/replies';
import type { CommitReply, OpenDocument, ShownPreview } from '../../documents/types';
import { localDraftStore } from '../../drafts/draftStore';
import type { TextUnit } from '../../view/pageModel';
import type { TabCaller } from '../session/documentCallers';
import { movedDocument } from '../session/documentSession';
import type { TabAction } from '../tabs/tabs';
import { editChangesUnit, textDraft, textDraftId } from './textDrafts';
import { commitArgs, historyArgs } from './textEditRequests';
import {
  noTextEdit,
  reduceTextEdit,
  type EditStart,
  type TextEditAction,
  type TextEditState,
} from './textEditState';
import { useTextPreview } from './useTextPreview';

// How the document moved to another revision: an edit committed, or a step of its history.
export type RevisionMove = 'commit' | 'history';

interface TextEditingDeps {
  tabKey: string | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  savedRevisionId: string | null;
  measuringFontId: string | null;
  dispatch: Dispatch<TabAction>;
  onError: (error: unknown) => void;
  // A committed edit was written in the library font `fontAssetId`.
  onFontCommitted?: (sessionId: string, fontAssetId: string) => void;
  // The document moved to the revision of `reply`.
  onMoved?: (reply: CommitReply, how: RevisionMove) => void;
  // The preview or the commit of the edit failed with `error`.
  onFailed?: (step: 'preview' | 'commit', error: unknown) => void;
}

export function useTextEditing(deps: TextEditingDeps) {
  const { tabKey, doc, caller, dispatch, onError } = deps;
  const [state, show] = useReducer(reduceTextEdit, noTextEdit);
  const { editing, preview } = state;
  const drafts = useMemo(localDraftStore, []);
  // Moves on with every change of the edit, so that a preview made for an earlier text is dropped.
  const version = useRef(0);
  const latest = useRef(deps);
  latest.current = deps;
  // The state as the last change left it, ahead of the render that shows it.
  const current = useRef<TextEditState>(state);
  current.current = state;

  const reset = useCallback(() => {
    version.current += 1;
    show({ type: 'reset' });
  }, []);

  useEffect(reset, [reset, tabKey, doc?.sessionId, doc?.revisionId]);

  // A change the user made to the edit: shown, and mirrored as the unit's draft of the revision
  // shown (an edit back to the unit as it is leaves no draft). A draft that does not fit with its
  // undo history is kept without it.
  const change = useCallback(
    (action: TextEditAction) => {
      const next = reduceTextEdit(current.current, action);
      current.current = next;
      version.current += 1;
      show(action);
      const d = latest.current.doc;
      const edit = next.editing;
      if (!d || !drafts || !edit) return;
      if (!editChangesUnit(edit)) {
        drafts.remove(d.key, d.revisionId, textDraftId(edit.unit.unit_id));
        return;
      }
      const now = Date.now();
      if (!drafts.save(d.key, d.revisionId, textDraft(edit, now))) {
        drafts.save(d.key, d.revisionId, textDraft(edit, now, false));
      }
    },
    [drafts],
  );

  const select = useCallback((unit: TextUnit | null, pageIndex: number) => {
    version.current += 1;
    show({ type: 'select', unit, pageIndex });
  }, []);

  // Opens the editor on `unit` as a draft left it.
  const open = useCallback((unit: TextUnit, pageIndex: number, start: EditStart) => {
    version.current += 1;
    show({ type: 'select', unit, pageIndex, start });
  }, []);

  const changeText = useCallback(
    (text: string) => {
      if (current.current.editing) change({ type: 'text-changed', text, at: Date.now() });
    },
    [change],
  );

  const stepText = useCallback(
    (step: 'undo' | 'redo') => change({ type: step === 'undo' ? 'text-undone' : 'text-redone' }),
    [change],
  );

  const chooseFont = useCallback(
    (fontAssetId: string | null) => change({ type: 'font-chosen', fontAssetId }),
    [change],
  );

  const takeSuggestedSize = useCallback(() => change({ type: 'suggested-size-taken' }), [change]);

  const runPreview = useTextPreview({ editing, doc, caller, show, version, latest, onError });

  const moveTo = useCallback(
    (reply: CommitReply, how: RevisionMove = 'commit') => {
      const d = latest.current.doc;
      const key = latest.current.tabKey;
      if (!d || !caller || !key) return;
      caller.gate.set(d.sessionId, reply.artifactRevisionId);
      latest.current.onMoved?.(reply, how);
      dispatch({
        type: 'doc',
        key,
        change: movedDocument(d, reply, latest.current.savedRevisionId),
      });
    },
    [caller, dispatch],
  );

  const commit = useCallback(async () => {
    if (!editing || preview?.kind !== 'text' || !doc || !caller) return;
    show({ type: 'busy' });
    try {
      const request = commitArgs(doc.sessionId, preview.previewId);
      // Committing a candidate whose warnings are shown is the user's confirmation of them.
      const args =
        editing.warnings.length > 0
          ? { ...request, request: { ...request.request, acceptWarnings: true } }
          : request;
      const reply = await caller.call('editor_text_commit', readCommitReply, args);
      if (reply === undefined) return;
      drafts?.remove(doc.key, doc.revisionId, textDraftId(editing.unit.unit_id));
      if (editing.fontAssetId) latest.current.onFontCommitted?.(doc.sessionId, editing.fontAssetId);
      moveTo(reply);
    } catch (error) {
      show({ type: 'settled' });
      onError(error);
      latest.current.onFailed?.('commit', error);
    }
  }, [editing, preview, doc, caller, drafts, moveTo, onError]);

  const cancel = useCallback(() => {
    if (editing && doc) drafts?.remove(doc.key, doc.revisionId, textDraftId(editing.unit.unit_id));
    reset();
  }, [editing, doc, drafts, reset]);

  const history = useCallback(
    async (action: 'undo' | 'redo') => {
      if (!doc || !caller) return;
      try {
        const args = historyArgs(doc.sessionId, action);
        const reply = await caller.call('editor_page_history', readCommitReply, args);
        if (reply !== undefined) moveTo(reply, 'history');
      } catch (error) {
        onError(error);
      }
    },
    [doc, caller, moveTo, onError],
  );

  // A side panel's candidate takes the place of the text being edited (its draft stays).
  const showPanelPreview = useCallback((shownByPanel: ShownPreview | null) => {
    if (shownByPanel) version.current += 1;
    show({ type: 'panel-preview', preview: shownByPanel });
  }, []);

  return {
    editing,
    preview,
    select,
    open,
    changeText,
    stepText,
    chooseFont,
    takeSuggestedSize,
    runPreview,
    commit,
    cancel,
    undo: () => history('undo'),
    redo: () => history('redo'),
    // A side panel committed its own candidate.
    committed: moveTo,
    showPanelPreview,
  };
}
