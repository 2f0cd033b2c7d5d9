// The Word dialog's flow: the conversion (useWordConversion), the dialog's own reducer, and its
// steps: a style reference imported, the conversion started, a made file saved where the user
// says (after the sign-in, when signed out).
import { useReducer, useRef } from 'react';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { fileSizeText } from '../documents/fileSize';
import { errorCode } from '../errors/errorCode';
import { errorMessage } from '../errors/messages';
import { useProblemOffer } from '../shared/problemOffer';
import { DOCUMENT_MOVED_ON, useWordConversion } from './useWordConversion';
import { shownStage } from './wordConversion';
import { reduceWordExport, startingWordExport, type FileState } from './wordExportState';
import { wordPages, wordRequest } from './wordRequest';
import { readWordExportResult, readWordStyle, type WordFile, type WordTask } from './wordTask';

export interface WordExportProps {
  doc: OpenDocument;
  call: DocumentCaller;
  currentPage: number;
  // Signs in when signed out; false when the user gave up.
  ensureSignedIn: () => Promise<boolean>;
  onMessage: (text: string) => void;
  onClose: () => void;
}

// The words of a failure in this dialog: a conversion whose ids the engine no longer knows, or
// one made for a revision the document has left, must be made again.
export function failureText(error: unknown): string {
  if (error === DOCUMENT_MOVED_ON) return '文档已变化，请重新转换。';
  if (errorCode(error) === 'agent_extract_id_invalid') return '转换任务已失效，请重新转换。';
  return errorMessage(error);
}

export function useWordExport(props: WordExportProps) {
  const { doc, call, currentPage } = props;
  const offerProblem = useProblemOffer();
  const [state, dispatch] = useReducer(reduceWordExport, doc.pageCount, startingWordExport);
  const conversion = useWordConversion(call, doc.sessionId);
  const task = conversion.state.task;
  // When the task was last reported, for its expiry.
  const reportedAt = useRef<{ task: WordTask; at: number } | null>(null);
  if (task && reportedAt.current?.task !== task) reportedAt.current = { task, at: Date.now() };
  const chosen = wordPages(state.choice, doc.pageCount, currentPage);

  const expired = () => {
    const held = reportedAt.current;
    const seconds = held?.task.expiresInSeconds ?? null;
    return held !== null && seconds !== null && Date.now() - held.at > seconds * 1000;
  };

  const importStyle = async () => {
    dispatch({ type: 'style-importing' });
    try {
      const style = await call('editor_word_style', readWordStyle, { sessionId: doc.sessionId });
      if (style) dispatch({ type: 'choice', change: { styleId: style.styleId } });
    } catch (error) {
      dispatch({ type: 'style-failed', text: failureText(error) });
    } finally {
      dispatch({ type: 'style-done' });
    }
  };

  const start = () => {
    if (!('pages' in chosen)) return;
    dispatch({ type: 'started' });
    const pages = chosen.pages;
    const { choice } = state;
    conversion.start((requestId) => wordRequest(choice, pages, doc.revisionId, requestId));
  };

  const save = async (file: WordFile) => {
    if (!task) return;
    const fileId = file.fileId;
    if (expired()) {
      dispatch({
        type: 'file',
        fileId,
        file: { state: 'failed', text: '转换结果已过期，请重新转换。' },
      });
      return;
    }
    if (!(await props.ensureSignedIn())) return;
    dispatch({ type: 'file', fileId, file: { state: 'saving' } });
    let next: FileState | null;
    try {
      const result = await call('editor_word_export', readWordExportResult, {
        sessionId: doc.sessionId,
        taskId: task.taskId,
        fileId,
        sha256: file.sha256,
      });
      if (result === undefined) next = { state: 'failed', text: failureText(DOCUMENT_MOVED_ON) };
      else if (result === null) next = null;
      else {
        next = { state: 'saved', size: result.fileSize, recorded: result.exportRecorded };
        props.onMessage(`已导出 Word 文档（${fileSizeText(result.fileSize)}）。`);
      }
    } catch (error) {
      next = { state: 'failed', text: failureText(error) };
      offerProblem('word-export', error, doc.fileName);
    }
    dispatch({ type: 'file', fileId, file: next });
  };

  return {
    state,
    dispatch,
    conversion,
    task,
    chosen,
    stage: shownStage(conversion.state),
    started: conversion.state.requestId !== null,
    stale: task !== null && task.artifactRevisionId !== doc.revisionId,
    ready: task?.stage === 'ready' && !conversion.state.running,
    steps: { importStyle, start, save },
  };
}

export type WordExportFlow = ReturnType<typeof useWordExport>;
