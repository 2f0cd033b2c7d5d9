// Editing one text unit of the shown document: the in-place editor's text (mirrored as a draft),
// the preflight's advice, the candidate the preview made and its commit; undo and redo of the
// document's history; and the offer to restore drafts kept for a revision opened again. What is
// shown is the reducer of textEditState.ts; this hook runs the commands.
import { useCallback, useEffect, useMemo, useReducer, useRef, type Dispatch } from 'react';
import { readCommitReply, readPreviewReply, issueText } from '../documents/replies';
import type { CommitReply, OpenDocument, ShownPreview } from '../documents/types';
import { createDraftStore } from '../drafts/draftStore';
import { errorCode } from '../errors/errorCode';
import { errorMessage } from '../errors/messages';
import { readPageModel, type TextUnit } from '../view/pageModel';
import type { TabCaller } from './documentCallers';
import { movedDocument } from './documentSession';
import type { TabAction } from './tabs';
import {
  commitArgs,
  historyArgs,
  preflightAdvice,
  preflightArgs,
  previewArgs,
  readPreflightReply,
  type TextEdit,
} from './textEditRequests';
import { noTextEdit, reduceTextEdit } from './textEditState';

export type { DraftOffer, TextEditing } from './textEditState';

interface TextEditingDeps {
  tabKey: string | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  savedRevisionId: string | null;
  measuringFontId: string | null;
  dispatch: Dispatch<TabAction>;
  onError: (error: unknown) => void;
  onMessage: (text: string) => void;
  onGoToPage: (pageIndex: number) => void;
  // A committed edit was written in the library font `fontAssetId`.
  onFontCommitted?: (sessionId: string, fontAssetId: string) => void;
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function useTextEditing(deps: TextEditingDeps) {
  const { tabKey, doc, caller, dispatch, onError } = deps;
  const [state, show] = useReducer(reduceTextEdit, noTextEdit);
  const { editing, preview, draftOffer } = state;
  const drafts = useMemo(() => {
    const s = storage();
    return s ? createDraftStore(s) : null;
  }, []);
  const offered = useRef(new Set<string>());
  // Moves on with every change of the edit, so that a preview made for an earlier text is dropped.
  const version = useRef(0);
  const latest = useRef(deps);
  latest.current = deps;
  const shown = useRef(editing);
  shown.current = editing;

  const reset = useCallback(() => {
    version.current += 1;
    show({ type: 'reset' });
  }, []);

  useEffect(reset, [reset, tabKey, doc?.sessionId, doc?.revisionId]);

  useEffect(() => {
    if (!doc || !drafts) return;
    const mark = `${doc.key}\n${doc.revisionId}`;
    if (offered.current.has(mark)) return;
    offered.current.add(mark);
    const kept = drafts.list(doc.key, doc.revisionId);
    if (kept.length > 0) {
      show({
        type: 'drafts-offered',
        offer: { docKey: doc.key, revisionId: doc.revisionId, drafts: kept },
      });
    }
  }, [doc, drafts]);

  const select = useCallback((unit: TextUnit | null, pageIndex: number, text?: string) => {
    version.current += 1;
    show({ type: 'select', unit, pageIndex, ...(text === undefined ? {} : { text }) });
  }, []);

  const changeText = useCallback(
    (text: string) => {
      const current = shown.current;
      if (!current) return;
      version.current += 1;
      const d = latest.current.doc;
      if (d && drafts) {
        const draft = {
          unitId: current.unit.unit_id,
          pageIndex: current.pageIndex,
          text,
          updatedAt: Date.now(),
        };
        drafts.save(d.key, d.revisionId, draft);
      }
      show({ type: 'text-changed', text });
    },
    [drafts],
  );

  const chooseFont = useCallback((fontAssetId: string | null) => {
    version.current += 1;
    show({ type: 'font-chosen', fontAssetId });
  }, []);

  const takeSuggestedSize = useCallback(() => {
    version.current += 1;
    show({ type: 'suggested-size-taken' });
  }, []);

  const runPreview = useCallback(async () => {
    if (!editing || !doc || !caller) return;
    const edit: TextEdit = {
      sessionId: doc.sessionId,
      pageIndex: editing.pageIndex,
      unit: editing.unit,
      text: editing.text,
      fontAssetId: editing.fontAssetId,
      fontSize: editing.fontSize,
    };
    const unit = editing.unit;
    const asked = ++version.current;
    show({ type: 'busy' });
    const current = () => version.current === asked;
    try {
      const measuring = latest.current.measuringFontId;
      let advice: string | null = null;
      let suggested: number | null = null;
      // The preflight only advises: the preview is what the engine verifies, so a preflight that
      // cannot measure (no usable font) does not stand in its way.
      if (measuring !== null || edit.fontAssetId !== null) {
        try {
          const args = preflightArgs(edit, measuring ?? '');
          const fit = await caller.call('editor_text_preflight', readPreflightReply, args);
          if (fit === undefined || !current()) {
            show({ type: 'settled', unit });
            return;
          }
          advice = preflightAdvice(fit);
          suggested = fit.fits ? null : fit.suggestedFontSize;
        } catch (error) {
          if (!current()) {
            show({ type: 'settled', unit });
            return;
          }
          // A font the engine cannot measure with leaves the check to the preview.
          if (!errorCode(error)?.startsWith('editor_asset_')) {
            advice = `无法检查文字能否放入文本框：${errorMessage(error)}`;
          }
        }
      }
      const made = await caller.call('editor_text_preview', readPreviewReply, previewArgs(edit));
      if (made === undefined || !current()) {
        show({ type: 'settled', unit });
        return;
      }
      const warnings = made.issues.map(issueText).filter((text) => text !== '');
      const candidate: ShownPreview = { previewId: made.previewId, kind: 'text' };
      if (made.fileSize !== undefined) candidate.fileSize = made.fileSize;
      show({
        type: 'previewed',
        unit,
        findings: { advice, suggestedFontSize: suggested, warnings },
        preview: candidate,
      });
    } catch (error) {
      show({ type: 'settled', unit });
      onError(error);
    }
  }, [editing, doc, caller, onError]);

  const moveTo = useCallback(
    (reply: CommitReply) => {
      const d = latest.current.doc;
      const key = latest.current.tabKey;
      if (!d || !caller || !key) return;
      caller.gate.set(d.sessionId, reply.artifactRevisionId);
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
      drafts?.remove(doc.key, doc.revisionId, editing.unit.unit_id);
      if (editing.fontAssetId) latest.current.onFontCommitted?.(doc.sessionId, editing.fontAssetId);
      moveTo(reply);
    } catch (error) {
      show({ type: 'settled' });
      onError(error);
    }
  }, [editing, preview, doc, caller, drafts, moveTo, onError]);

  const cancel = useCallback(() => {
    if (editing && doc) drafts?.remove(doc.key, doc.revisionId, editing.unit.unit_id);
    reset();
  }, [editing, doc, drafts, reset]);

  const history = useCallback(
    async (action: 'undo' | 'redo') => {
      if (!doc || !caller) return;
      try {
        const args = historyArgs(doc.sessionId, action);
        const reply = await caller.call('editor_page_history', readCommitReply, args);
        if (reply !== undefined) moveTo(reply);
      } catch (error) {
        onError(error);
      }
    },
    [doc, caller, moveTo, onError],
  );

  // Opens the editor on the newest draft: the unit is looked up in the page's model by its id.
  const restoreDrafts = useCallback(async () => {
    const offer = draftOffer;
    show({ type: 'offer-closed' });
    if (!offer || !doc || !caller) return;
    if (doc.key !== offer.docKey || doc.revisionId !== offer.revisionId) return;
    const newest = offer.drafts.reduce<(typeof offer.drafts)[number] | undefined>(
      (found, draft) => (found && found.updatedAt >= draft.updatedAt ? found : draft),
      undefined,
    );
    if (!newest) return;
    try {
      const args = { sessionId: doc.sessionId, page: newest.pageIndex };
      const model = await caller.call('editor_page', readPageModel, args);
      if (model === undefined) return;
      const unit = model.units.find((u) => u.unit_id === newest.unitId);
      if (!unit) {
        drafts?.remove(offer.docKey, offer.revisionId, newest.unitId);
        latest.current.onMessage('草稿对应的文字已不在该页上，无法恢复。');
        return;
      }
      latest.current.onGoToPage(newest.pageIndex);
      select(unit, newest.pageIndex, newest.text);
    } catch (error) {
      onError(error);
    }
  }, [draftOffer, doc, caller, drafts, select, onError]);

  // A side panel's candidate takes the place of the text being edited (its draft stays).
  const showPanelPreview = useCallback((shownByPanel: ShownPreview | null) => {
    if (shownByPanel) version.current += 1;
    show({ type: 'panel-preview', preview: shownByPanel });
  }, []);

  const discardDrafts = useCallback(() => {
    if (draftOffer) drafts?.clear(draftOffer.docKey, draftOffer.revisionId);
    show({ type: 'offer-closed' });
  }, [draftOffer, drafts]);

  return {
    editing,
    preview,
    draftOffer,
    select,
    changeText,
    chooseFont,
    takeSuggestedSize,
    runPreview,
    commit,
    cancel,
    undo: () => history('undo'),
    redo: () => history('redo'),
    restoreDrafts,
    discardDrafts,
    keepDrafts: () => {
      show({ type: 'offer-closed' });
    },
    // A side panel committed its own candidate.
    committed: moveTo,
    showPanelPreview,
  };
}
