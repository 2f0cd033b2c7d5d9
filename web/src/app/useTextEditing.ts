// Editing one text unit of the shown document: the in-place editor's text (mirrored as a draft),
// the preflight's advice, the candidate the preview made and its commit; undo and redo of the
// document's history; and the offer to restore drafts kept for a revision opened again.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch } from 'react';
import type { CommitReply, OpenDocument, ShownPreview } from '../documents/types';
import { createDraftStore, type TextDraft } from '../drafts/draftStore';
import { errorCode } from '../errors/errorCode';
import { errorMessage } from '../errors/messages';
import { parsePageModel, type TextUnit } from '../view/pageModel';
import type { TabCaller } from './documentCallers';
import { movedDocument } from './documentSession';
import type { TabAction } from './tabs';
import {
  commitArgs,
  historyArgs,
  preflightAdvice,
  preflightArgs,
  previewArgs,
  type PreflightReply,
  type TextEdit,
} from './textEditRequests';

export interface TextEditing {
  unit: TextUnit;
  pageIndex: number;
  text: string;
  fontAssetId: string | null;
  fontSize: number | null;
  advice: string | null;
  suggestedFontSize: number | null;
  // Warnings of the candidate the user confirms by committing it.
  warnings: string[];
  busy: boolean;
}

interface PreviewReply {
  previewId: string;
  fileSize?: number;
  verificationStatus?: string;
  verificationIssues?: { description?: string; code?: string }[];
}

export interface DraftOffer {
  docKey: string;
  revisionId: string;
  drafts: TextDraft[];
}

interface TextEditingDeps {
  tabKey: string | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  savedRevisionId: string | null;
  measuringFontId: string | null;
  dispatch: Dispatch<TabAction>;
  onError(error: unknown): void;
  onMessage(text: string): void;
  onGoToPage(pageIndex: number): void;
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
  const [editing, setEditing] = useState<TextEditing | null>(null);
  const [preview, setPreview] = useState<ShownPreview | null>(null);
  const [draftOffer, setDraftOffer] = useState<DraftOffer | null>(null);
  const drafts = useMemo(() => {
    const s = storage();
    return s ? createDraftStore(s) : null;
  }, []);
  const offered = useRef(new Set<string>());
  // Moves on with every change of the edit, so that a preview made for an earlier text is dropped.
  const version = useRef(0);
  const latest = useRef(deps);
  latest.current = deps;

  const reset = useCallback(() => {
    version.current += 1;
    setEditing(null);
    setPreview(null);
  }, []);

  // Unit ids and candidates belong to one revision of one tab.
  useEffect(reset, [reset, tabKey, doc?.sessionId, doc?.revisionId]);

  useEffect(() => {
    if (!doc || !drafts) return;
    const mark = `${doc.key}\n${doc.revisionId}`;
    if (offered.current.has(mark)) return;
    offered.current.add(mark);
    const kept = drafts.list(doc.key, doc.revisionId);
    if (kept.length > 0)
      setDraftOffer({ docKey: doc.key, revisionId: doc.revisionId, drafts: kept });
  }, [doc, drafts]);

  const select = useCallback((unit: TextUnit | null, pageIndex: number) => {
    version.current += 1;
    setPreview(null);
    if (!unit) {
      setEditing(null);
      return;
    }
    setEditing({
      unit,
      pageIndex,
      text: unit.text,
      fontAssetId: null,
      fontSize: null,
      advice: null,
      suggestedFontSize: null,
      warnings: [],
      busy: false,
    });
  }, []);

  const shown = useRef(editing);
  shown.current = editing;
  const changeText = useCallback(
    (text: string) => {
      const current = shown.current;
      if (!current) return;
      version.current += 1;
      setPreview(null);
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
      setEditing((now) => (now ? { ...now, text, advice: null, warnings: [] } : now));
    },
    [drafts],
  );

  const chooseFont = useCallback((fontAssetId: string | null) => {
    version.current += 1;
    setPreview(null);
    setEditing((current) => (current ? { ...current, fontAssetId } : current));
  }, []);

  const takeSuggestedSize = useCallback(() => {
    version.current += 1;
    setPreview(null);
    setEditing((current) =>
      current && current.suggestedFontSize !== null
        ? { ...current, fontSize: current.suggestedFontSize, advice: null, suggestedFontSize: null }
        : current,
    );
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
    const asked = ++version.current;
    setEditing({ ...editing, busy: true });
    const done = (change: Partial<TextEditing>) =>
      setEditing((current) =>
        current && current.unit === edit.unit ? { ...current, busy: false, ...change } : current,
      );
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
          const fit = await caller.call<PreflightReply>('editor_text_preflight', args);
          if (fit === undefined || !current()) return done({});
          advice = preflightAdvice(fit);
          suggested = fit.fits ? null : fit.suggestedFontSize;
        } catch (error) {
          if (!current()) return done({});
          // A font the engine cannot measure with leaves the check to the preview.
          if (!errorCode(error)?.startsWith('editor_asset_')) {
            advice = `无法检查文字能否放入文本框：${errorMessage(error)}`;
          }
        }
      }
      const made = await caller.call<PreviewReply>('editor_text_preview', previewArgs(edit));
      if (made === undefined || !current()) return done({});
      const warnings = (made.verificationIssues ?? [])
        .map((issue) => issue.description || issue.code || '')
        .filter((text) => text !== '');
      done({ advice, suggestedFontSize: suggested, warnings });
      setPreview({ previewId: made.previewId, kind: 'text', fileSize: made.fileSize });
    } catch (error) {
      done({});
      onError(error);
    }
  }, [editing, doc, caller, onError]);

  const moveTo = useCallback(
    (reply: CommitReply & { pageCount?: number }) => {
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
    setEditing({ ...editing, busy: true });
    try {
      const request = commitArgs(doc.sessionId, preview.previewId);
      // Committing a candidate whose warnings are shown is the user's confirmation of them.
      if (editing.warnings.length > 0) Object.assign(request.request, { acceptWarnings: true });
      const reply = await caller.call<CommitReply>('editor_text_commit', request);
      if (reply === undefined) return;
      drafts?.remove(doc.key, doc.revisionId, editing.unit.unit_id);
      moveTo(reply);
    } catch (error) {
      setEditing((current) => (current ? { ...current, busy: false } : current));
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
        const reply = await caller.call<CommitReply & { pageCount: number }>(
          'editor_page_history',
          args,
        );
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
    setDraftOffer(null);
    if (
      !offer ||
      !doc ||
      !caller ||
      doc.key !== offer.docKey ||
      doc.revisionId !== offer.revisionId
    )
      return;
    const newest = [...offer.drafts].sort((a, b) => b.updatedAt - a.updatedAt)[0];
    try {
      const args = { sessionId: doc.sessionId, page: newest.pageIndex };
      const reply = await caller.call<unknown>('editor_page', args);
      if (reply === undefined) return;
      const unit = parsePageModel(reply)?.units.find((u) => u.unit_id === newest.unitId);
      if (!unit) {
        drafts?.remove(offer.docKey, offer.revisionId, newest.unitId);
        latest.current.onMessage('草稿对应的文字已不在该页上，无法恢复。');
        return;
      }
      latest.current.onGoToPage(newest.pageIndex);
      select(unit, newest.pageIndex);
      setEditing((current) => (current ? { ...current, text: newest.text } : current));
    } catch (error) {
      onError(error);
    }
  }, [draftOffer, doc, caller, drafts, select, onError]);

  // A side panel's candidate takes the place of the text being edited (its draft stays); the
  // panel's dropping its candidate leaves a text candidate alone.
  const showPanelPreview = useCallback((shownByPanel: ShownPreview | null) => {
    if (shownByPanel) {
      version.current += 1;
      setEditing(null);
      setPreview(shownByPanel);
    } else {
      setPreview((current) => (current?.kind === 'text' ? current : null));
    }
  }, []);

  const discardDrafts = useCallback(() => {
    if (draftOffer) drafts?.clear(draftOffer.docKey, draftOffer.revisionId);
    setDraftOffer(null);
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
    keepDrafts: () => setDraftOffer(null),
    // A side panel committed its own candidate.
    committed: moveTo,
    showPanelPreview,
  };
}
