// Adding a watermark's flow: its one reducer, the engine's answers it reads (the pages and the
// templates, for every revision the document moves to), and its steps: a picture imported, a
// preview made, applied or dropped, a template chosen, saved or deleted. Settings that close
// without adding a watermark cancel the previews they made.
import { useEffect, useReducer, useRef, useState } from 'react';
import { chooseImageFile } from '../bridge/fileDialogs';
import { readId, readRecord, type ReplyReader } from '../bridge/replyReader';
import type { FontAsset } from '../documents/fontAssets';
import { issueText, readCommitReply, readPreviewReply } from '../documents/replies';
import type { CommitReply, DocumentCaller, OpenDocument, ShownPreview } from '../documents/types';
import { dropDraft, keepDraft } from '../drafts/draftMirror';
import { useCommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import { baseName } from '../shared/baseName';
import { reduceAddition, startingAddition } from './additionState';
import { readDone } from './shared/readDone';
import { additionArgs, newGroupId, readWatermarkPages } from './watermarkAddition';
import { watermarkDraft } from './watermarkDrafts';
import { useWatermarkTemplates } from './useWatermarkTemplates';
import { additionPreviewArgs, chosenPageIds, styleProblem } from './watermarkStyle';

export interface WatermarkAdditionProps {
  doc: OpenDocument;
  call: DocumentCaller;
  fonts: readonly FontAsset[];
  currentPage: number;
  // The candidate the page view shows now, whoever made it.
  preview: ShownPreview | null;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onMessage: (text: string) => void;
  onDone: () => void;
}

const readImportedImage: ReplyReader<string> = (reply) =>
  readId(readRecord(reply)?.assetId) ?? undefined;

export function useWatermarkAddition(props: WatermarkAdditionProps) {
  const { doc, call, preview, onPreview, currentPage } = props;
  const { run, busy, error } = useCommandAction(call);
  const [groupId] = useState(newGroupId);
  const [state, dispatch] = useReducer(reduceAddition, undefined, startingAddition);
  const { pages, style, pageChoice, typed, pending } = state;
  const committed = useRef(false);
  // The preview stays only while the page view shows it.
  const shown = pending !== null && preview?.previewId === pending.previewId ? pending : null;
  // Before a change that voids the preview: the page view stops showing it.
  const leaveShown = () => {
    if (shown) onPreview(null);
  };
  const templates = useWatermarkTemplates({
    doc,
    run,
    state,
    dispatch,
    leaveShown,
    onMessage: props.onMessage,
  });
  const listTemplates = templates.list;

  // The pages and the templates, asked together when the settings open and for every revision
  // the document moves to while they are open.
  useEffect(() => {
    let live = true;
    dispatch({ type: 'pages-read', pages: null });
    void run(
      'editor_watermark_addition',
      readWatermarkPages,
      additionArgs(doc.sessionId, 'capabilities', doc.revisionId),
    ).then((read) => {
      if (live) dispatch({ type: 'pages-read', pages: read ?? [] });
    });
    void listTemplates();
    return () => {
      live = false;
    };
  }, [run, listTemplates, doc.sessionId, doc.revisionId]);

  // Settings that close without a watermark added cancel the group's previews; the answer and
  // any failure are of no use to anyone then.
  const leaving = useLatest({
    call,
    sessionId: doc.sessionId,
    revisionId: doc.revisionId,
    shown,
    onPreview,
  });
  useEffect(
    () => () => {
      if (committed.current) return;
      const last = leaving.current;
      if (last.shown) last.onPreview(null);
      last
        .call(
          'editor_watermark_addition',
          readDone,
          additionArgs(last.sessionId, 'cancel', last.revisionId, { groupId }),
        )
        .catch(() => undefined);
    },
    [leaving, groupId],
  );

  const chosen = pages ? chosenPageIds(pageChoice, typed, pages, currentPage) : null;
  const problem = styleProblem(style);
  const pageIds = chosen && 'pageIds' in chosen ? chosen.pageIds : null;

  const steps = {
    change: (change: Partial<typeof style>) => {
      leaveShown();
      dispatch({ type: 'style-changed', change });
    },
    choosePages: (choice: typeof pageChoice, text: string) => {
      leaveShown();
      dispatch({ type: 'pages-chosen', choice, typed: text });
    },
    pickImage: async () => {
      const path = await chooseImageFile('选择水印图片');
      if (path === null) return;
      dispatch({ type: 'image-busy', on: true });
      const assetId = await run('editor_import_image_file', readImportedImage, { imagePath: path });
      dispatch({ type: 'image-busy', on: false });
      if (assetId === undefined) return;
      const pageWidth = pages?.find((p) => p.page === currentPage + 1)?.width ?? null;
      leaveShown();
      dispatch({ type: 'image-imported', assetId, pageWidth, name: baseName(path) });
    },
    makePreview: async () => {
      if (!pageIds || problem) return;
      const made = await run(
        'editor_text_preview',
        readPreviewReply,
        additionPreviewArgs(doc.sessionId, doc.revisionId, groupId, pageIds, style),
      );
      if (!made) return;
      const candidate: ShownPreview = { previewId: made.previewId, kind: 'watermark' };
      if (made.fileSize !== undefined) candidate.fileSize = made.fileSize;
      const now = Date.now();
      const draft = watermarkDraft(style, pageChoice, typed, currentPage, state.imageName, now);
      dispatch({
        type: 'previewed',
        pending: {
          previewId: made.previewId,
          warnings: made.issues.map(issueText).filter((text) => text !== ''),
          draft: keepDraft(doc, draft),
        },
      });
      onPreview(candidate);
    },
    apply: async () => {
      if (!shown) return;
      const request: Record<string, unknown> = { previewId: shown.previewId };
      // Applying a preview whose warnings are shown is the user's confirmation of them.
      if (shown.warnings.length > 0) request.acceptWarnings = true;
      const reply = await run('editor_text_commit', readCommitReply, {
        sessionId: doc.sessionId,
        request,
      });
      if (!reply) return;
      committed.current = true;
      dropDraft(shown.draft);
      dispatch({ type: 'preview-dropped' });
      props.onCommitted(reply);
      props.onMessage('已添加水印。');
      props.onDone();
    },
    discard: () => {
      if (shown) dropDraft(shown.draft);
      leaveShown();
      dispatch({ type: 'preview-dropped' });
    },
    ...templates.steps,
  };

  return {
    state,
    dispatch,
    shown,
    chosen,
    pageIds,
    problem,
    busy,
    error,
    locked: busy || shown !== null,
    steps,
  };
}

export type AdditionFlow = ReturnType<typeof useWatermarkAddition>;
