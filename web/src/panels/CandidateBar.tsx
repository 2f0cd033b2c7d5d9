// Under a panel's candidate: what it does, and apply or let go.
import { Check, X } from 'lucide-react';
import type { PendingCandidate } from './usePanelCandidate';

interface Props {
  pending: PendingCandidate;
  busy: boolean;
  onCommit: () => void;
  onDiscard: () => void;
}

export function CandidateBar({ pending, busy, onCommit, onDiscard }: Props) {
  return (
    <div className="candidate-bar" data-candidate={pending.previewId}>
      <p className="panel__note">预览：{pending.description}。应用后需保存文档。</p>
      <div className="panel__actions">
        <button
          type="button"
          className="panel__button"
          data-action="candidate-discard"
          disabled={busy}
          onClick={onDiscard}
        >
          <X size={14} /> 放弃
        </button>
        <button
          type="button"
          className="panel__button panel__button--primary"
          data-action="candidate-commit"
          disabled={busy}
          onClick={onCommit}
        >
          <Check size={14} /> 应用
        </button>
      </div>
    </div>
  );
}
