// The conversion under way or done: its stage, a failure, the quality of what was made, and the
// files made, each saved on its own.
import type { WordExportFlow } from './useWordExport';
import { failureText } from './useWordExport';
import { anySaving } from './wordExportState';
import { WordFileRow } from './WordFileRow';
import { qualityLines, reasonText, stageText } from './wordTask';

export function WordProgress({ flow }: { flow: WordExportFlow }) {
  const { task, stage, stale } = flow;
  const state = flow.conversion.state;
  const ready = flow.ready && task !== null;
  const saving = anySaving(flow.state);
  return (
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
            <WordFileRow
              key={file.fileId}
              file={file}
              state={flow.state.files[file.fileId]}
              disabled={stale || saving}
              onSave={() => void flow.steps.save(file)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
