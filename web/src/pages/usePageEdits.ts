// The page panel's flow: the pages selected, the candidate of a page edit the page view shows
// (applied or dropped, kept as a draft until then), a page output being written, and the split
// or merge dialog open.
import { useCallback, useEffect, useState } from 'react';
import { chooseSavePath } from '../bridge/fileDialogs';
import { issueText, readCommitReply, readPreviewReply } from '../documents/replies';
import type { CommitReply, DocumentCaller, OpenDocument, ShownPreview } from '../documents/types';
import { dropDraft, keepDraft, type DraftPlace } from '../drafts/draftMirror';
import { baseName } from '../shared/baseName';
import { useProblemOffer } from '../shared/problemOffer';
import { describeMutation, type PageMutation } from './pageEdits';
import { pageDraft } from './pageDrafts';
import { extractRequest, proposedPath, readPageOutputSummary } from './pageOutput';
import { actedPages, keepWithin, noSelection, type PageSelection } from './pageSelection';

export interface PagePanelProps {
  doc: OpenDocument;
  call: DocumentCaller;
  // The candidate the page view shows now, whoever made it.
  preview: ShownPreview | null;
  currentPage: number;
  onGoToPage: (index: number) => void;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  // Signs in when signed out (files are written only for an account); false when the user gave up.
  ensureSignedIn: () => Promise<boolean>;
  onMessage: (text: string) => void;
  // A failure the user reads as it is given.
  onFailure: (text: string) => void;
  onError: (error: unknown) => void;
}

// The candidate of a page edit, waiting to be applied or dropped.
export interface PendingPages {
  previewId: string;
  label: string;
  warnings: string[];
  draft: DraftPlace;
}

export function usePageEdits(props: PagePanelProps) {
  const { doc, call, preview, currentPage, onPreview, onCommitted, onError } = props;
  const [selection, setSelection] = useState<PageSelection>(noSelection);
  const [pending, setPending] = useState<PendingPages | null>(null);
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState<'split' | 'merge' | null>(null);
  const offerProblem = useProblemOffer();

  // The candidate stays only while the page view shows it: a text edit or a panel's candidate in
  // its place, or a new revision, drops it (its draft stays until it is applied or let go).
  const shown = pending !== null && preview?.previewId === pending.previewId ? pending : null;
  useEffect(() => {
    if (pending && preview?.previewId !== pending.previewId) setPending(null);
  }, [pending, preview]);
  // Selections name pages of the revision they were made on.
  useEffect(() => setSelection(noSelection), [doc.sessionId, doc.revisionId]);
  const chosen = keepWithin(selection, doc.pageCount);

  const edit = useCallback(
    async (mutation: PageMutation | null) => {
      if (!mutation || busy) return;
      setBusy(true);
      try {
        const made = await call('editor_page_preview', readPreviewReply, {
          sessionId: doc.sessionId,
          request: mutation,
        });
        if (made === undefined) return;
        const candidate: ShownPreview = { previewId: made.previewId, kind: 'pages' };
        if (made.fileSize !== undefined) candidate.fileSize = made.fileSize;
        const warnings = made.issues.map(issueText).filter((text) => text !== '');
        const draft = keepDraft(doc, pageDraft(mutation, currentPage, Date.now()));
        setPending({
          previewId: made.previewId,
          label: describeMutation(mutation),
          warnings,
          draft,
        });
        onPreview(candidate);
      } catch (error) {
        onError(error);
        offerProblem('preview', error, doc.fileName);
      } finally {
        setBusy(false);
      }
    },
    [busy, call, doc, currentPage, onPreview, onError, offerProblem],
  );

  const apply = async () => {
    if (!shown || busy) return;
    setBusy(true);
    try {
      const request: Record<string, unknown> = { previewId: shown.previewId };
      // Applying a candidate whose warnings are shown is the user's confirmation of them.
      if (shown.warnings.length > 0) request.acceptWarnings = true;
      const reply = await call('editor_page_commit', readCommitReply, {
        sessionId: doc.sessionId,
        request,
      });
      if (reply === undefined) return;
      dropDraft(shown.draft);
      setPending(null);
      onCommitted(reply);
    } catch (error) {
      onError(error);
      offerProblem('commit', error, doc.fileName);
    } finally {
      setBusy(false);
    }
  };

  const discard = () => {
    if (shown) dropDraft(shown.draft);
    setPending(null);
    onPreview(null);
  };

  const extract = async () => {
    const pages = actedPages(chosen, currentPage);
    if (busy || !(await props.ensureSignedIn())) return;
    const path = await chooseSavePath('提取页面', proposedPath(doc.fileName, doc.path, '-提取'));
    if (path === null) return;
    setBusy(true);
    try {
      const summary = await call('editor_page_output', readPageOutputSummary, {
        sessionId: doc.sessionId,
        request: extractRequest(pages),
        outputPath: path,
      });
      if (summary) props.onMessage(`已提取 ${summary.totalPageCount} 页到 ${baseName(path)}。`);
    } catch (error) {
      props.onFailure('提取页面失败，请重试。');
      offerProblem('page-output', error, doc.fileName);
    } finally {
      setBusy(false);
    }
  };

  const openSigned = async (which: 'split' | 'merge') => {
    if (await props.ensureSignedIn()) setDialog(which);
  };

  return {
    chosen,
    setSelection,
    shown,
    busy,
    dialog,
    setDialog,
    editing: shown !== null || busy || (preview !== null && preview.kind !== 'pages'),
    acted: actedPages(chosen, currentPage),
    steps: { edit, apply, discard, extract, openSigned },
  };
}

export type PageEdits = ReturnType<typeof usePageEdits>;
