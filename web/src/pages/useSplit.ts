// The split dialog's flow: its reducer, the bookmark levels read when it opens, and the split
// itself, into a folder the user chooses.
import { useEffect, useReducer } from 'react';
import { chooseFolder } from '../bridge/fileDialogs';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { useProblemOffer } from '../shared/problemOffer';
import {
  documentStem,
  folderOf,
  readBookmarkSummary,
  readPageOutputSummary,
  splitRequest,
} from './pageOutput';
import { reduceSplit, startingSplit } from './splitState';

export interface SplitDialogProps {
  doc: OpenDocument;
  call: DocumentCaller;
  // 0-based; a split after each of them, the last page aside.
  selected: number[];
  // Closed: with the text to show when files were written.
  onDone: (text: string | null) => void;
  onFailure: (text: string) => void;
}

export function useSplit({ doc, call, selected, onDone, onFailure }: SplitDialogProps) {
  const [state, dispatch] = useReducer(reduceSplit, doc, startingSplit);
  const { mode, pagesPerFile, megabytes, levels, level, busy } = state;
  const offerProblem = useProblemOffer();

  useEffect(() => {
    let live = true;
    call('editor_bookmark_summary', readBookmarkSummary, { sessionId: doc.sessionId }).then(
      (read) => {
        if (live && read !== undefined) dispatch({ type: 'levels-read', levels: read });
      },
      () => {
        if (live) dispatch({ type: 'levels-failed' });
      },
    );
    return () => {
      live = false;
    };
  }, [call, doc.sessionId]);

  const bookmarkLevels = levels.state === 'read' ? levels.levels : [];
  const chosen = splitRequest(
    { mode, selected, pagesPerFile, bookmarkLevel: level, targetMegabytes: megabytes },
    doc.pageCount,
    doc.fileSize ?? Number.MAX_SAFE_INTEGER,
  );

  const split = async () => {
    if (!('request' in chosen) || busy) return;
    const folder = await chooseFolder('选择保存拆分文件的文件夹', folderOf(doc.path));
    if (folder === null) return;
    dispatch({ type: 'busy', on: true });
    try {
      const summary = await call('editor_page_output', readPageOutputSummary, {
        sessionId: doc.sessionId,
        request: chosen.request,
        outputDirectory: folder,
        baseName: `${documentStem(doc.fileName)}-拆分`,
      });
      onDone(summary ? `已拆分为 ${summary.outputCount} 个文件。` : null);
    } catch (error) {
      dispatch({ type: 'busy', on: false });
      onFailure('拆分文档失败，请重试。');
      offerProblem('page-output', error, doc.fileName);
    }
  };

  return { state, dispatch, bookmarkLevels, chosen, split };
}

export type SplitFlow = ReturnType<typeof useSplit>;
