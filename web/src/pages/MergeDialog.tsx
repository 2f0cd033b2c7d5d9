// Merging PDF files: the open document first, then the files the user adds, each with a picture
// of its first page taken and the pages it gives; the list is put in order, files are removed,
// and the merged file is written where the user says. One command runs at a time.
import { ArrowDown, ArrowUp, FilePlus, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { choosePdfFiles, chooseSavePath } from '../bridge/fileDialogs';
import { readNull, readText, type ReplyReader } from '../bridge/replyReader';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { Dialog } from '../dialogs/Dialog';
import { fileSizeText } from '../documents/fileSize';
import { errorMessage } from '../errors/messages';
import {
  CURRENT_SOURCE,
  itemOf,
  mergePages,
  moveItem,
  readMergeImport,
  type MergeItem,
} from './mergeList';
import { proposedPath, readPageOutputSummary } from './pageOutput';
import { baseName } from '../shared/baseName';
import { parsePageRange } from '../shared/pageRange';

interface MergeDialogProps {
  doc: OpenDocument;
  call: DocumentCaller;
  onClose: () => void;
  onMessage: (text: string) => void;
}

// Only a picture the page itself holds is shown.
const readPicture: ReplyReader<string> = (reply) => {
  const url = readText(reply) ?? '';
  return url.startsWith('data:image/') ? url : undefined;
};

// The margin around the list within which a picture is asked for.
const NEAR = '140px';

function MergeThumbnail(props: {
  call: DocumentCaller;
  sessionId: string;
  sourceId: string;
  page: number;
  list: HTMLElement | null;
}) {
  const { call, sessionId, sourceId, page, list } = props;
  const box = useRef<HTMLDivElement | null>(null);
  const [near, setNear] = useState(false);
  const [picture, setPicture] = useState<{ key: string; url: string | null } | null>(null);
  const key = `${sessionId}\u0000${sourceId}\u0000${page}`;

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const observer = new IntersectionObserver(
      (entries) => setNear(entries.some((entry) => entry.isIntersecting)),
      { root: list, rootMargin: NEAR },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [list]);

  useEffect(() => {
    if (!near || picture?.key === key) return;
    let live = true;
    call('editor_merge_thumbnail', readPicture, { sessionId, sourceId, page }).then(
      (url) => {
        if (live && url !== undefined) setPicture({ key, url });
      },
      () => {
        if (live) setPicture({ key, url: null });
      },
    );
    return () => {
      live = false;
    };
  }, [near, key, picture, call, sessionId, sourceId, page]);

  const shown = picture?.key === key ? picture : null;
  return (
    <div
      ref={box}
      className="merge-thumb"
      data-merge-thumb={shown ? (shown.url ? 'shown' : 'missing') : 'waiting'}
    >
      {shown?.url && <img src={shown.url} alt={`第 ${page} 页`} />}
      {shown && !shown.url && <span className="merge-thumb-missing">无预览</span>}
    </div>
  );
}

export function MergeDialog({ doc, call, onClose, onMessage }: MergeDialogProps) {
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
  const [notice, setNotice] = useState<{ text: string; error: boolean } | null>(null);
  const [list, setList] = useState<HTMLUListElement | null>(null);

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
      setItems((current) => [...current, ...result.sources.map(itemOf)]);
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
    });

  const planned = mergePages(items);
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

  return (
    <Dialog
      name="merge"
      title="合并文档"
      onClose={busy ? undefined : onClose}
      actions={
        <>
          <button type="button" className="button" disabled={busy} onClick={onClose}>
            关闭
          </button>
          <button
            type="button"
            className="button primary"
            data-action="merge-run"
            disabled={busy || !('pages' in planned)}
            onClick={() => void merge()}
          >
            合并并保存
          </button>
        </>
      }
    >
      <div className="merge-head">
        <button
          type="button"
          className="button"
          data-action="merge-add"
          disabled={busy}
          onClick={() => void add()}
        >
          <FilePlus size={15} aria-hidden /> 添加文件
        </button>
        <span className="merge-count">共 {items.length} 个文件</span>
      </div>
      <ul className="merge-list" ref={setList}>
        {items.map((item, index) => {
          const first = parsePageRange(item.range, item.pageCount)?.[0] ?? 1;
          return (
            <li key={item.sourceId} className="merge-item" data-merge-source={item.sourceId}>
              <MergeThumbnail
                call={call}
                sessionId={doc.sessionId}
                sourceId={item.sourceId}
                page={first}
                list={list}
              />
              <div className="merge-info">
                <span className="merge-name" title={item.name}>
                  {item.sourceId === CURRENT_SOURCE ? `${item.name}（当前文档）` : item.name}
                </span>
                <span className="merge-meta">
                  {item.pageCount} 页 · {fileSizeText(item.fileSize)}
                </span>
                <label className="merge-range">
                  页码
                  <input
                    type="text"
                    value={item.range}
                    data-merge-range={item.sourceId}
                    disabled={busy}
                    onChange={(e) => {
                      const range = e.target.value;
                      setItems((current) =>
                        current.map((i) => (i.sourceId === item.sourceId ? { ...i, range } : i)),
                      );
                    }}
                  />
                </label>
              </div>
              <div className="merge-item-tools">
                <button
                  type="button"
                  className="icon-button"
                  title="上移"
                  aria-label="上移"
                  data-action="merge-up"
                  disabled={busy || index === 0}
                  onClick={() => setItems((current) => moveItem(current, index, -1))}
                >
                  <ArrowUp size={14} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  title="下移"
                  aria-label="下移"
                  data-action="merge-down"
                  disabled={busy || index === items.length - 1}
                  onClick={() => setItems((current) => moveItem(current, index, 1))}
                >
                  <ArrowDown size={14} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  title="移除"
                  aria-label="移除"
                  data-action="merge-remove"
                  disabled={busy || item.sourceId === CURRENT_SOURCE}
                  onClick={() => void remove(item)}
                >
                  <X size={14} />
                </button>
              </div>
            </li>
          );
        })}
      </ul>
      {'problem' in planned && items.length > 1 && (
        <p className="dialog-note error">{planned.problem}</p>
      )}
      {items.length === 1 && <p className="dialog-note">添加至少一个文件后即可合并。</p>}
      {notice && (
        <p className={notice.error ? 'dialog-note error' : 'dialog-note'} data-merge-notice>
          {notice.text}
        </p>
      )}
    </Dialog>
  );
}
