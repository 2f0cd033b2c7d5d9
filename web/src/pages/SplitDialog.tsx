// Splitting the document into several files in a folder: after the selected pages, every page,
// a fixed number of pages, at the bookmarks of one level, or by size. The engine names the files
// after the document ("-拆分" and each file's pages).
import { useEffect, useState } from 'react';
import { chooseFolder } from '../bridge/fileDialogs';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { Dialog } from '../dialogs/Dialog';
import {
  documentStem,
  folderOf,
  readBookmarkSummary,
  readPageOutputSummary,
  splitRequest,
  suggestedBookmarkLevel,
  suggestedPagesPerFile,
  suggestedTargetMegabytes,
  type BookmarkLevel,
  type SplitMode,
} from './pageOutput';

interface SplitDialogProps {
  doc: OpenDocument;
  call: DocumentCaller;
  // 0-based; a split after each of them, the last page aside.
  selected: number[];
  // Closed: with the text to show when files were written.
  onDone: (text: string | null) => void;
  onFailure: (text: string) => void;
}

type Levels =
  { state: 'reading' } | { state: 'failed' } | { state: 'read'; levels: BookmarkLevel[] };

const MODES: { mode: SplitMode; label: string }[] = [
  { mode: 'boundaries', label: '在所选页面之后拆分' },
  { mode: 'every_page', label: '每页一个文件' },
  { mode: 'fixed_count', label: '按固定页数' },
  { mode: 'bookmarks', label: '按书签' },
  { mode: 'target_size', label: '按文件大小' },
];

export function SplitDialog({ doc, call, selected, onDone, onFailure }: SplitDialogProps) {
  const [mode, setMode] = useState<SplitMode>('boundaries');
  const [pagesPerFile, setPagesPerFile] = useState(suggestedPagesPerFile(doc.pageCount));
  const [megabytes, setMegabytes] = useState(suggestedTargetMegabytes(doc.fileSize ?? 0));
  const [levels, setLevels] = useState<Levels>({ state: 'reading' });
  const [level, setLevel] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    call('editor_bookmark_summary', readBookmarkSummary, { sessionId: doc.sessionId }).then(
      (read) => {
        if (!live || read === undefined) return;
        setLevels({ state: 'read', levels: read });
        setLevel(suggestedBookmarkLevel(read));
      },
      () => {
        if (live) setLevels({ state: 'failed' });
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
    setBusy(true);
    try {
      const summary = await call('editor_page_output', readPageOutputSummary, {
        sessionId: doc.sessionId,
        request: chosen.request,
        outputDirectory: folder,
        baseName: `${documentStem(doc.fileName)}-拆分`,
      });
      onDone(summary ? `已拆分为 ${summary.outputCount} 个文件。` : null);
    } catch {
      setBusy(false);
      onFailure('拆分文档失败，请重试。');
    }
  };

  return (
    <Dialog
      name="split"
      title="拆分文档"
      onClose={busy ? undefined : () => onDone(null)}
      actions={
        <>
          <button
            type="button"
            className="button"
            data-action="split-cancel"
            disabled={busy}
            onClick={() => onDone(null)}
          >
            取消
          </button>
          <button
            type="button"
            className="button primary"
            data-action="split-run"
            disabled={busy || !('request' in chosen)}
            onClick={() => void split()}
          >
            {busy ? '正在拆分…' : '选择文件夹并拆分'}
          </button>
        </>
      }
    >
      <fieldset className="split-modes">
        {MODES.map((m) => {
          const noBookmarks = m.mode === 'bookmarks' && bookmarkLevels.length === 0;
          return (
            <label key={m.mode} className="split-mode">
              <input
                type="radio"
                name="split-mode"
                value={m.mode}
                data-split-mode={m.mode}
                checked={mode === m.mode}
                disabled={busy || noBookmarks}
                onChange={() => setMode(m.mode)}
              />
              {m.label}
            </label>
          );
        })}
      </fieldset>
      <div className="split-detail">
        {mode === 'boundaries' && (
          <p className="dialog-text">
            将在第 {selected.map((i) => i + 1).join('、')} 页之后开始新文件（最后一页除外）。
          </p>
        )}
        {mode === 'fixed_count' && (
          <label className="split-field">
            每个文件
            <input
              type="number"
              min={1}
              max={Math.max(1, doc.pageCount - 1)}
              step={1}
              value={pagesPerFile}
              onChange={(e) => setPagesPerFile(Number(e.target.value))}
            />
            页
          </label>
        )}
        {mode === 'bookmarks' && (
          <label className="split-field">
            书签级别
            <select
              value={level ?? ''}
              onChange={(e) => setLevel(Number(e.target.value))}
              data-split-level
            >
              {bookmarkLevels.map((l) => (
                <option key={l.level} value={l.level}>
                  第 {l.level} 级（{l.outputCount} 个文件）
                </option>
              ))}
            </select>
          </label>
        )}
        {mode === 'bookmarks' && level !== null && (
          <p className="dialog-text">
            预计生成 {bookmarkLevels.find((l) => l.level === level)?.outputCount ?? 0} 个文件。
          </p>
        )}
        {mode === 'target_size' && (
          <label className="split-field">
            每个文件约
            <input
              type="number"
              min={0.01}
              max={2048}
              step={0.1}
              value={megabytes}
              onChange={(e) => setMegabytes(Number(e.target.value))}
            />
            MB
          </label>
        )}
        {levels.state === 'reading' && <p className="dialog-note">正在读取书签…</p>}
        {levels.state === 'failed' && <p className="dialog-note">读取书签失败，无法按书签拆分。</p>}
        {'problem' in chosen && <p className="dialog-note error">{chosen.problem}</p>}
      </div>
    </Dialog>
  );
}
