// The page panel: the pages' thumbnails, where pages are selected and dragged to a new place, with
// the page tools above them (rotate, delete, insert a blank page, extract, split, merge). Every
// page edit is first made as a candidate the page view shows; the user then applies it (commit) or
// drops it, and until then it is kept as a draft of the revision. Extract, split and merge write
// new files and leave the document as it is.
import { Combine, FileOutput, FilePlus2, RotateCw, Scissors, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { chooseSavePath } from '../bridge/fileDialogs';
import { issueText, readCommitReply, readPreviewReply } from '../documents/replies';
import type { CommitReply, DocumentCaller, OpenDocument, ShownPreview } from '../documents/types';
import { baseName } from '../shared/baseName';
import { dropDraft, keepDraft, type DraftPlace } from '../drafts/draftMirror';
import { Thumbnails } from '../view';
import { MergeDialog } from './MergeDialog';
import {
  deleteRequest,
  describeMutation,
  insertBlankRequest,
  movedOrder,
  reorderRequest,
  rotateRequest,
  type PageMutation,
} from './pageEdits';
import { pageDraft } from './pageDrafts';
import { extractRequest, proposedPath, readPageOutputSummary } from './pageOutput';
import {
  actedPages,
  clickPage,
  keepWithin,
  noSelection,
  type PageSelection,
} from './pageSelection';
import { SplitDialog } from './SplitDialog';
import './pages.css';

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
interface Pending {
  previewId: string;
  label: string;
  warnings: string[];
  draft: DraftPlace;
}

const ICON = { size: 15, strokeWidth: 1.75 };

function PageTool(props: {
  action: string;
  label: string;
  disabled: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="pagepanel-tool"
      data-action={props.action}
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

export function PagePanel(props: PagePanelProps) {
  const { doc, call, preview, currentPage, onPreview, onCommitted, onError } = props;
  const [selection, setSelection] = useState<PageSelection>(noSelection);
  const [pending, setPending] = useState<Pending | null>(null);
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState<'split' | 'merge' | null>(null);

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
      } finally {
        setBusy(false);
      }
    },
    [busy, call, doc, currentPage, onPreview, onError],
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
    } catch {
      props.onFailure('提取页面失败，请重试。');
    } finally {
      setBusy(false);
    }
  };

  const openSigned = async (which: 'split' | 'merge') => {
    if (await props.ensureSignedIn()) setDialog(which);
  };

  const editing = shown !== null || busy || (preview !== null && preview.kind !== 'pages');
  const acted = actedPages(chosen, currentPage);
  return (
    <div className="pagepanel" data-page-panel>
      <div className="pagepanel-tools" role="toolbar" aria-label="页面工具">
        <PageTool
          action="page-rotate"
          label="向右旋转所选页面"
          disabled={editing}
          onClick={() => void edit(rotateRequest(acted))}
        >
          <RotateCw {...ICON} />
        </PageTool>
        <PageTool
          action="page-delete"
          label="删除所选页面"
          disabled={editing || acted.length >= doc.pageCount}
          onClick={() => void edit(deleteRequest(acted, doc.pageCount))}
        >
          <Trash2 {...ICON} />
        </PageTool>
        <PageTool
          action="page-insert-blank"
          label="在所选页面后插入空白页"
          disabled={editing}
          onClick={() => void edit(insertBlankRequest(chosen.pages, currentPage))}
        >
          <FilePlus2 {...ICON} />
        </PageTool>
        <PageTool
          action="page-extract"
          label="将所选页面提取为新文件"
          disabled={editing}
          onClick={() => void extract()}
        >
          <FileOutput {...ICON} />
        </PageTool>
        <PageTool
          action="page-split"
          label="拆分文档"
          disabled={editing || doc.pageCount < 2}
          onClick={() => void openSigned('split')}
        >
          <Scissors {...ICON} />
        </PageTool>
        <PageTool
          action="merge-open"
          label="合并文档"
          disabled={editing}
          onClick={() => void openSigned('merge')}
        >
          <Combine {...ICON} />
        </PageTool>
      </div>
      <div className="pagepanel-status" data-page-selection={chosen.pages.size}>
        {chosen.pages.size > 0 ? `已选 ${chosen.pages.size} 页` : '拖动页面可调整顺序'}
      </div>
      {shown && (
        <div className="pagepanel-pending" data-page-preview={shown.previewId}>
          <p className="pagepanel-pending-text">预览：{shown.label}</p>
          {shown.warnings.map((warning) => (
            <p key={warning} className="pagepanel-warning">
              {warning}
            </p>
          ))}
          <div className="pagepanel-pending-actions">
            <button
              type="button"
              className="button primary"
              data-action="page-commit"
              disabled={busy}
              onClick={() => void apply()}
            >
              应用
            </button>
            <button
              type="button"
              className="button"
              data-action="page-discard"
              disabled={busy}
              onClick={discard}
            >
              放弃
            </button>
          </div>
        </div>
      )}
      <div className="pagepanel-thumbnails">
        <Thumbnails
          doc={doc}
          preview={preview}
          currentPage={currentPage}
          onSelect={props.onGoToPage}
          selected={shown ? undefined : chosen.pages}
          onPick={(index, keys) => setSelection((s) => clickPage(s, index, keys))}
          onMove={
            editing
              ? undefined
              : (moved, before) => {
                  const order = movedOrder(doc.pageCount, moved, before);
                  if (order) void edit(reorderRequest(order));
                }
          }
        />
      </div>
      {/* The dialogs cover the window, not the panel's narrow column that clips what it holds. */}
      {dialog === 'split' &&
        createPortal(
          <SplitDialog
            doc={doc}
            call={call}
            selected={acted}
            onDone={(text) => {
              setDialog(null);
              if (text) props.onMessage(text);
            }}
            onFailure={props.onFailure}
          />,
          document.body,
        )}
      {dialog === 'merge' &&
        createPortal(
          <MergeDialog
            doc={doc}
            call={call}
            onClose={() => setDialog(null)}
            onMessage={props.onMessage}
          />,
          document.body,
        )}
    </div>
  );
}
