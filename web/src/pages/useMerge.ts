// The merge dialog's flow: the list of sources (the open document first), a file added or
// removed, an item moved or given its pages, the pages arranged one by one instead, and the
// merged file written. One command runs at a
// time; its failure or news is the dialog's notice.
import { useState } from 'react';
import { choosePdfFiles, chooseSavePath } from '../bridge/fileDialogs';
import { readNull } from '../bridge/replyReader';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { errorMessage } from '../errors/messages';
import { baseName } from '../shared/baseName';
import {
  arrangeablePages,
  checkedMerge,
  CURRENT_SOURCE,
  itemOf,
  mergePages,
  moveItem,
  readMergeImport,
  type MergeItem,
  type MergePage,
} from './mergeList';
import { proposedPath, readPageOutputSummary } from './pageOutput';

export interface MergeDialogProps {
  doc: OpenDocument;
  call: DocumentCaller;
  onClose: () => void;
  onMessage: (text: string) => void;
}

export function useMerge({ doc, call, onClose, onMessage }: MergeDialogProps) {
  const [items, setItems] = useState<MergeItem[]>(() => [
    itemOf({
      sourceId: CURRENT_SOURCE,
      name: doc.fileName,
      pageCount: doc.pageCount,
      fileSize: doc.fileSize ?? 0,
    }),
  ]);
  // The first import since the dialog opened drops what an earlier dialog staged.
  const [imported, setImported] = useState(false);
  const [busy, setBusy] = useState(false);
  // The pages in the order the user arranged them one by one; none while the files' order and
  // ranges make the merged file.
  const [arranged, setArranged] = useState<MergePage[] | null>(null);
  const [notice, setNotice] = useState<{ text: string; error: boolean } | null>(null);

  const run = async (work: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setNotice(null);
    try {
      await work();
    } catch (error) {
      setNotice({ text: errorMessage(error), error: true });
    } finally {
      setBusy(false);
    }
  };

  const add = () =>
    run(async () => {
      const paths = await choosePdfFiles('添加要合并的 PDF 文件');
      if (!paths || paths.length === 0) return;
      const result = await call('editor_merge_import', readMergeImport, {
        sessionId: doc.sessionId,
        pdfPaths: paths,
        reset: !imported,
      });
      if (!result) return;
      setImported(true);
      const added = result.sources.map(itemOf);
      setItems((current) => [...current, ...added]);
      // An arrangement goes on with the new files' pages after its own.
      setArranged((pages) => {
        if (pages === null) return null;
        const more = arrangeablePages(added);
        return 'pages' in more ? [...pages, ...more.pages] : pages;
      });
      setNotice({
        text:
          result.skippedDuplicates.length > 0
            ? `已跳过重复的文件：${result.skippedDuplicates.join('、')}`
            : `已添加 ${result.sources.length} 个文件。`,
        error: false,
      });
    });

  const remove = (item: MergeItem) =>
    run(async () => {
      await call('editor_merge_remove', readNull, {
        sessionId: doc.sessionId,
        sourceId: item.sourceId,
      });
      setItems((current) => current.filter((i) => i.sourceId !== item.sourceId));
      setArranged((pages) => pages?.filter((p) => p.sourceId !== item.sourceId) ?? null);
    });

  const planned = arranged ? checkedMerge(arranged) : mergePages(items);
  const merge = () =>
    run(async () => {
      if (!('pages' in planned)) return;
      const path = await chooseSavePath(
        '保存合并后的文件',
        proposedPath(doc.fileName, doc.path, '-合并'),
      );
      if (path === null) return;
      const summary = await call('editor_merge_output', readPageOutputSummary, {
        sessionId: doc.sessionId,
        request: { pages: planned.pages },
        outputPath: path,
      });
      if (!summary) return;
      onMessage(`已合并 ${summary.totalPageCount} 页到 ${baseName(path)}。`);
      onClose();
    });

  const move = (index: number, step: number) =>
    setItems((current) => moveItem(current, index, step));
  const setRange = (sourceId: string, range: string) =>
    setItems((current) => current.map((i) => (i.sourceId === sourceId ? { ...i, range } : i)));

  // Arranging starts from the pages the files' ranges give, in their order.
  const arrange = (on: boolean) => {
    if (!on) {
      setArranged(null);
      return;
    }
    const pages = arrangeablePages(items);
    if ('pages' in pages) setArranged(pages.pages);
    else setNotice({ text: pages.problem, error: true });
  };
  const movePage = (index: number, step: number) =>
    setArranged((pages) => (pages === null ? null : moveItem(pages, index, step)));
  const dropPage = (index: number) =>
    setArranged((pages) => (pages === null ? null : pages.filter((_, at) => at !== index)));

  return {
    items,
    busy,
    notice,
    planned,
    arranged,
    steps: { add, remove, merge, move, setRange, arrange, movePage, dropPage },
  };
}

export type MergeFlow = ReturnType<typeof useMerge>;
