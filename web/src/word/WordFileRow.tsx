// One file the conversion made: its name and size, how its saving went, and saving it.
import { fileSizeText } from '../documents/fileSize';
import type { FileState } from './wordExportState';
import type { WordFile } from './wordTask';

export function WordFileRow(props: {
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
