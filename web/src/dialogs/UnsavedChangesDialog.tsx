// Closing a tab, or the window, while documents have unsaved edits: save them and close, close
// without saving, or go back.
import { Dialog } from './Dialog';

interface UnsavedChangesDialogProps {
  // Closing the whole window rather than one tab.
  closingWindow: boolean;
  names: string[];
  onSave: () => void;
  onDiscard: () => void;
  onCancel: () => void;
}

function question(closingWindow: boolean, names: string[]): string {
  const ask = closingWindow ? '退出前要保存吗？' : '关闭前要保存吗？';
  if (names.length === 1) return `“${names[0] ?? ''}”有未保存的修改。${ask}`;
  return `${names.length} 个文档有未保存的修改：${names.map((n) => `“${n}”`).join('、')}。${ask}`;
}

export function UnsavedChangesDialog(props: UnsavedChangesDialogProps) {
  const { closingWindow, names } = props;
  return (
    <Dialog
      name={closingWindow ? 'close-window' : 'close-dirty'}
      title={closingWindow ? '退出 Wendle' : '关闭文档'}
      onClose={props.onCancel}
      actions={
        <>
          <button
            type="button"
            className="button"
            data-action="confirm-cancel"
            onClick={props.onCancel}
          >
            取消
          </button>
          <button
            type="button"
            className="button danger"
            data-action="discard-close"
            onClick={props.onDiscard}
          >
            {closingWindow ? '不保存并退出' : '不保存'}
          </button>
          <button
            type="button"
            className="button primary"
            data-action="save-close"
            onClick={props.onSave}
          >
            {closingWindow ? '保存并退出' : '保存并关闭'}
          </button>
        </>
      }
    >
      <p className="dialog-text">{question(closingWindow, names)}</p>
    </Dialog>
  );
}
