// Exporting pages to Word: the user chooses the pages and the way of converting (keeping the
// page layout, or re-flowing the text, optionally in the styles of a Word file), the engine
// converts them while the dialog shows how far it got (and can stop it), and each file it made is
// saved where the user says. Saving needs an account: signed out, the sign-in comes first.
import { useRef, useState, type ReactNode } from 'react';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { Dialog } from '../dialogs/Dialog';
import { errorCode } from '../errors/errorCode';
import { errorMessage } from '../errors/messages';
import { fileSizeText } from '../documents/fileSize';
import { DOCUMENT_MOVED_ON, useWordConversion } from './useWordConversion';
import { shownStage, stopLeaves } from './wordConversion';
import { MAX_WORD_PAGES, wordPages, wordRequest, type WordChoice } from './wordRequest';
import {
  qualityLines,
  readWordExportResult,
  readWordStyle,
  reasonText,
  stageText,
  type WordFile,
  type WordTask,
} from './wordTask';
import './word.css';

interface WordExportDialogProps {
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
function failureText(error: unknown): string {
  if (error === DOCUMENT_MOVED_ON) return '文档已变化，请重新转换。';
  if (errorCode(error) === 'agent_extract_id_invalid') return '转换任务已失效，请重新转换。';
  return errorMessage(error);
}

// One choice of a group ("word-pages", "word-mode"), known to tests as data-<group>="<value>".
function Choice(props: {
  group: 'word-pages' | 'word-mode';
  value: string;
  checked: boolean;
  onChoose: () => void;
  children: ReactNode;
}) {
  return (
    <label className="word-option">
      <input
        type="radio"
        name={props.group}
        {...{ [`data-${props.group}`]: props.value }}
        checked={props.checked}
        onChange={props.onChoose}
      />
      {props.children}
    </label>
  );
}

type FileState =
  | { state: 'saving' }
  | { state: 'saved'; size: number; recorded: boolean }
  | { state: 'failed'; text: string };

function FileRow(props: {
  file: WordFile;
  state: FileState | undefined;
  disabled: boolean;
  onSave: () => void;
}) {
  const { file, state } = props;
  return (
    <li
      className="word-file"
      data-word-file={file.fileId}
      data-word-saved={state?.state === 'saved'}
    >
      <div className="word-file-name" title={file.suggestedName}>
        {file.suggestedName}
        {file.size !== null && <span className="word-file-size">{fileSizeText(file.size)}</span>}
      </div>
      {state?.state === 'saved' && (
        <p className="word-file-note ok">
          已保存（{fileSizeText(state.size)}）{!state.recorded && '，但引擎未能记录这次导出'}
        </p>
      )}
      {state?.state === 'failed' && <p className="word-file-note error">{state.text}</p>}
      <button
        type="button"
        className="button"
        data-action="word-save"
        disabled={props.disabled || state?.state === 'saving'}
        onClick={props.onSave}
      >
        {state?.state === 'saving' ? '正在保存…' : '保存为…'}
      </button>
    </li>
  );
}

export function WordExportDialog(props: WordExportDialogProps) {
  const { doc, call, currentPage, onClose } = props;
  const [choice, setChoice] = useState<WordChoice>({
    pages: doc.pageCount <= MAX_WORD_PAGES ? 'all' : 'current',
    typed: '',
    mode: 'preserve',
    styleId: null,
  });
  const [styleBusy, setStyleBusy] = useState(false);
  const [styleError, setStyleError] = useState<string | null>(null);
  const [files, setFiles] = useState<Record<string, FileState>>({});
  const conversion = useWordConversion(call, doc.sessionId);
  const { state } = conversion;
  // When the task was last reported, for its expiry.
  const reportedAt = useRef<{ task: WordTask; at: number } | null>(null);
  if (state.task && reportedAt.current?.task !== state.task)
    reportedAt.current = { task: state.task, at: Date.now() };

  const started = state.requestId !== null;
  const chosen = wordPages(choice, doc.pageCount, currentPage);
  const task = state.task;
  const stale = task !== null && task.artifactRevisionId !== doc.revisionId;
  const stage = shownStage(state);

  const change = (next: Partial<WordChoice>) => setChoice((c) => ({ ...c, ...next }));

  const importStyle = async () => {
    setStyleBusy(true);
    setStyleError(null);
    try {
      const style = await call('editor_word_style', readWordStyle, { sessionId: doc.sessionId });
      if (style) change({ styleId: style.styleId });
    } catch (error) {
      setStyleError(failureText(error));
    } finally {
      setStyleBusy(false);
    }
  };

  const start = () => {
    if (!('pages' in chosen)) return;
    setFiles({});
    const pages = chosen.pages;
    conversion.start((requestId) => wordRequest(choice, pages, doc.revisionId, requestId));
  };

  const expired = () => {
    const held = reportedAt.current;
    const seconds = held?.task.expiresInSeconds ?? null;
    return held !== null && seconds !== null && Date.now() - held.at > seconds * 1000;
  };

  const save = async (file: WordFile) => {
    if (!task) return;
    if (expired()) {
      setFiles((f) => ({
        ...f,
        [file.fileId]: { state: 'failed', text: '转换结果已过期，请重新转换。' },
      }));
      return;
    }
    if (!(await props.ensureSignedIn())) return;
    setFiles((f) => ({ ...f, [file.fileId]: { state: 'saving' } }));
    let next: FileState | null;
    try {
      const result = await call('editor_word_export', readWordExportResult, {
        sessionId: doc.sessionId,
        taskId: task.taskId,
        fileId: file.fileId,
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
    }
    setFiles((f) => {
      const { [file.fileId]: dropped, ...others } = f;
      return next ? { ...others, [file.fileId]: next } : others;
    });
  };

  // Closing stops a conversion still running (see useWordConversion), and never waits for a
  // start still unanswered.
  const close = onClose;

  const saving = Object.values(files).some((f) => f.state === 'saving');
  const ready = task?.stage === 'ready' && !state.running;
  const actions = !started ? (
    <>
      <button type="button" className="button" data-action="word-close" onClick={close}>
        取消
      </button>
      <button
        type="button"
        className="button primary"
        data-action="word-start"
        disabled={!('pages' in chosen) || styleBusy}
        onClick={start}
      >
        开始转换
      </button>
    </>
  ) : state.running ? (
    <button
      type="button"
      className="button"
      data-action="word-cancel"
      disabled={state.cancelAsked}
      onClick={stopLeaves(state) ? close : conversion.cancel}
    >
      {state.cancelAsked ? '正在停止…' : '停止转换'}
    </button>
  ) : (
    <>
      <button
        type="button"
        className="button"
        data-action="word-again"
        disabled={saving}
        onClick={conversion.reset}
      >
        重新设置
      </button>
      <button
        type="button"
        className="button primary"
        data-action="word-close"
        disabled={saving}
        onClick={close}
      >
        完成
      </button>
    </>
  );

  return (
    <Dialog
      name="word-export"
      title="导出为 Word"
      onClose={saving || styleBusy ? undefined : close}
      actions={actions}
    >
      {!started && (
        <>
          <fieldset className="word-group">
            <legend>页面</legend>
            <Choice
              group="word-pages"
              value="all"
              checked={choice.pages === 'all'}
              onChoose={() => change({ pages: 'all' })}
            >
              全部页面（共 {doc.pageCount} 页）
            </Choice>
            <Choice
              group="word-pages"
              value="current"
              checked={choice.pages === 'current'}
              onChoose={() => change({ pages: 'current' })}
            >
              当前页（第 {currentPage + 1} 页）
            </Choice>
            <Choice
              group="word-pages"
              value="typed"
              checked={choice.pages === 'typed'}
              onChoose={() => change({ pages: 'typed' })}
            >
              指定页面
              <input
                type="text"
                className="word-typed"
                placeholder="例如 1-3, 5"
                aria-label="要转换的页面"
                value={choice.typed}
                onFocus={() => change({ pages: 'typed' })}
                onChange={(e) => change({ pages: 'typed', typed: e.target.value })}
              />
            </Choice>
          </fieldset>
          <fieldset className="word-group">
            <legend>转换方式</legend>
            <Choice
              group="word-mode"
              value="preserve"
              checked={choice.mode === 'preserve'}
              onChoose={() => change({ mode: 'preserve' })}
            >
              保留版面：与原页面的排版一致
            </Choice>
            <Choice
              group="word-mode"
              value="reflow"
              checked={choice.mode === 'reflow'}
              onChoose={() => change({ mode: 'reflow' })}
            >
              重排文字：便于继续编辑
            </Choice>
            {choice.mode === 'reflow' && (
              <div className="word-style">
                <span className="word-style-text" data-word-style={choice.styleId ?? ''}>
                  {choice.styleId ? '已导入 Word 样式参考' : '不使用样式参考'}
                </span>
                <button
                  type="button"
                  className="button"
                  data-action="word-style"
                  disabled={styleBusy}
                  onClick={() => void importStyle()}
                >
                  {styleBusy ? '正在导入…' : choice.styleId ? '更换…' : '导入样式参考…'}
                </button>
                {choice.styleId && (
                  <button
                    type="button"
                    className="button"
                    data-action="word-style-clear"
                    onClick={() => change({ styleId: null })}
                  >
                    不使用
                  </button>
                )}
              </div>
            )}
          </fieldset>
          {styleError && <p className="dialog-note error">{styleError}</p>}
          {'problem' in chosen && (choice.pages !== 'typed' || choice.typed.trim() !== '') && (
            <p className="dialog-note error">{chosen.problem}</p>
          )}
        </>
      )}
      {started && (
        <div
          className="word-progress"
          data-word-stage={stage ?? ''}
          data-word-task={task?.taskId ?? ''}
        >
          <p className="dialog-text">
            {stage ? stageText(stage) : '转换失败'}
            {ready && task.selectedPages.length > 0 && `：共 ${task.selectedPages.length} 页`}
          </p>
          {state.running && (
            <span className="word-progress-bar" aria-hidden>
              <span className="word-progress-fill" />
            </span>
          )}
          {state.error !== null && <p className="dialog-note error">{failureText(state.error)}</p>}
          {task?.reasonCode && <p className="dialog-note">{reasonText(task.reasonCode)}</p>}
          {ready && task.quality && (
            <ul className="word-quality">
              {qualityLines(task.quality).map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
          )}
          {ready && stale && (
            <p className="dialog-note error">文档在转换后已修改，请重新转换后再保存。</p>
          )}
          {ready && task.files.length === 0 && (
            <p className="dialog-note error">转换没有生成文件，请重试。</p>
          )}
          {ready && task.files.length > 0 && (
            <ul className="word-files">
              {task.files.map((file) => (
                <FileRow
                  key={file.fileId}
                  file={file}
                  state={files[file.fileId]}
                  disabled={stale || saving}
                  onSave={() => void save(file)}
                />
              ))}
            </ul>
          )}
        </div>
      )}
    </Dialog>
  );
}
