// What deleting a text source reaches, as the engine prepared it: the text it removes and the
// warnings on it, confirmed or called off.
import type { DeletePreparation } from './sourceReplies';
import { impactText } from './sourceReplies';

interface Props {
  prepared: DeletePreparation;
  busy: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function SourceDeleteConfirm({ prepared, busy, onConfirm, onCancel }: Props) {
  return (
    <div className="sources-panel__confirm" role="alertdialog" aria-label="确认删除">
      <p>{impactText(prepared)}</p>
      <blockquote>
        {prepared.textPreview}
        {prepared.textTruncated && '…'}
      </blockquote>
      <p className="panel__muted">共 {prepared.textLength} 个字符</p>
      {prepared.warnings.length > 0 && (
        <ul className="panel__issues">
          {prepared.warnings.map((w) => (
            <li key={w}>{w}</li>
          ))}
        </ul>
      )}
      <div className="panel__actions">
        <button
          type="button"
          className="panel__button panel__button--danger"
          data-action="source-delete-confirm"
          disabled={busy}
          onClick={onConfirm}
        >
          确认删除
        </button>
        <button type="button" className="panel__button" disabled={busy} onClick={onCancel}>
          取消
        </button>
      </div>
    </div>
  );
}
