// The removal workspace's flow: its one reducer, the engine's steps from analysis to commit, and
// what follows the page view (usePageViewFollowing).
import { useCallback, useReducer, useRef } from 'react';
import { readCommitReply } from '../../documents/replies';
import type { ReplyReader } from '../../bridge/replyReader';
import type {
  CommitReply,
  DocumentCaller,
  OpenDocument,
  SearchHit,
  ShownPreview,
} from '../../documents/types';
import { useCommandAction } from '../../panels/useCommandAction';
import type { Advice } from '../ai/aiReplies';
import { readDone } from '../shared/readDone';
import {
  readAnalysisPage,
  readKeeps,
  readPreparedRemoval,
  readSeed,
  readSeedDraft,
  readSelection,
  readSimilarPage,
} from './removalReplies';
import { command } from './removalCommand';
import { analysedPages, noRemoval, reduceRemoval, sampleIds, toggledKeep } from './removalState';
import { usePageViewFollowing } from './usePageViewFollowing';

export interface RemovalWorkspaceProps {
  doc: OpenDocument;
  call: DocumentCaller;
  currentPage: number;
  preview: ShownPreview | null;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onHighlights: (h: SearchHit[]) => void;
  onGoToPage: (i: number) => void;
  onMessage: (text: string) => void;
  // Signs the user in when needed; false when the user did not.
  ensureSignedIn: () => Promise<boolean>;
}

const PAGE_LIMIT = 50;

export function useRemovalWorkspace(props: RemovalWorkspaceProps) {
  const { doc, call, onPreview } = props;
  const { run, busy, error } = useCommandAction(call);
  const [state, dispatch] = useReducer(reduceRemoval, noRemoval);
  const { analysis, chosen, draft, search } = state;
  const onAdvice = useCallback((advice: Advice | null) => dispatch({ type: 'advice', advice }), []);
  const shown = usePageViewFollowing(props, state, dispatch);
  const pages = analysedPages(state.setup, doc.pageCount, props.currentPage);
  const sessionId = doc.sessionId;
  const watermarkCommand = <T>(read: ReplyReader<T>, request: object) =>
    run('editor_watermark_command', read, command(sessionId, { ...request }));

  const findSimilar = async () => {
    if (!analysis || !draft) return;
    const seed = await watermarkCommand(readSeed, {
      action: 'seed-confirm',
      draftId: draft.draftId,
      draftRevision: draft.draftRevision,
    });
    if (!seed) return;
    const found = await watermarkCommand(readSimilarPage, {
      action: 'find-similar',
      analysisId: analysis.analysisId,
      seedId: seed.seedId,
      seedRevision: seed.seedRevision,
    });
    if (found) dispatch({ type: 'searched', page: found });
  };

  const prepareRemoval = async () => {
    if (!analysis || chosen.size === 0) return;
    const request: Record<string, unknown> = {
      action: 'selection-confirm',
      analysisId: analysis.analysisId,
      candidateIds: [...chosen],
      protectionRevision: analysis.protectionRevision,
    };
    if (search) request.searchId = search.searchId;
    const selection = await watermarkCommand(readSelection, request);
    if (!selection) return;
    const prepared = await watermarkCommand(readPreparedRemoval, {
      action: 'prepare-removal',
      selectionId: selection.selectionId,
    });
    if (!prepared) return;
    dispatch({ type: 'removal-prepared', removal: prepared });
    const candidate: ShownPreview = { previewId: prepared.previewId, kind: 'watermark-removal' };
    if (prepared.fileSize !== null) candidate.fileSize = prepared.fileSize;
    onPreview(candidate);
  };

  const committing = useRef(false);
  const apply = async () => {
    if (!shown || committing.current) return;
    committing.current = true;
    const reply = await watermarkCommand(readCommitReply, {
      action: 'commit',
      previewId: shown.previewId,
      confirmationToken: shown.confirmationToken,
    });
    committing.current = false;
    if (!reply) return;
    props.onCommitted(reply);
    props.onMessage(`已去除 ${shown.targetCount ?? chosen.size} 处水印。`);
  };

  const steps = {
    analyse: async () => {
      if (!pages || pages.length === 0) return;
      dispatch({ type: 'analysing', on: true });
      const page = await watermarkCommand(readAnalysisPage, {
        action: 'analyze',
        pages,
        revision: doc.revisionId,
      });
      dispatch({ type: 'analysing', on: false });
      if (page) dispatch({ type: 'analysed', page });
    },
    stopAnalysis: () => {
      call('editor_watermark_command', readDone, command(sessionId, { action: 'cancel' })).catch(
        () => undefined,
      );
    },
    loadMore: async () => {
      if (!analysis || analysis.nextOffset === null) return;
      const page = await watermarkCommand(readAnalysisPage, {
        action: 'result',
        analysisId: analysis.analysisId,
        offset: analysis.nextOffset,
        limit: PAGE_LIMIT,
      });
      if (page) dispatch({ type: 'more-analysed', page });
    },
    keep: async (candidateId: string) => {
      if (!analysis) return;
      const next = toggledKeep(state, candidateId);
      const revision = await watermarkCommand(readKeeps, {
        action: 'keeps',
        analysisId: analysis.analysisId,
        candidateIds: [...next],
        protectionRevision: analysis.protectionRevision,
        // The keep state of every candidate read so far is this workspace's to say.
        managedCandidateIds: state.candidates.map((c) => c.candidateId),
      });
      if (revision !== undefined)
        dispatch({ type: 'kept', kept: next, protectionRevision: revision });
    },
    prepareSample: async () => {
      if (!analysis) return;
      const drafted = await watermarkCommand(readSeedDraft, {
        action: 'seed-prepare',
        mode: state.setup.similarMode,
        analysisId: analysis.analysisId,
        candidateIds: sampleIds(state),
      });
      if (drafted) dispatch({ type: 'drafted', draft: drafted });
    },
    findSimilar,
    loadMoreSimilar: async () => {
      if (!search || search.nextOffset === null) return;
      const page = await watermarkCommand(readSimilarPage, {
        action: 'similar-result',
        searchId: search.searchId,
        offset: search.nextOffset,
        limit: PAGE_LIMIT,
      });
      if (page) dispatch({ type: 'more-searched', page });
    },
    prepareRemoval,
    discard: () => {
      if (!shown) return;
      onPreview(null);
      void watermarkCommand(readDone, { action: 'discard-removal', previewId: shown.previewId });
    },
    apply,
  };

  return {
    state,
    dispatch,
    shown,
    pages,
    busy,
    error,
    locked: busy || shown !== null,
    onAdvice,
    steps,
  };
}

export type RemovalFlow = ReturnType<typeof useRemovalWorkspace>;
