// The offer of a revision's drafts, when the revision is shown again: what each of them does, and
// restore them all, let them all go, or (Escape) keep them for a later offer.
import { ConfirmDialog } from '../dialogs/ConfirmDialog';
import type { DraftOffer } from './restoreFlow';
import './drafts.css';

interface DraftOfferDialogProps {
  offer: DraftOffer;
  onRestore: () => void;
  onDiscard: () => void;
  onKeep: () => void;
}

export function DraftOfferDialog({ offer, onRestore, onDiscard, onKeep }: DraftOfferDialogProps) {
  return (
    <ConfirmDialog
      name="draft-restore"
      title="恢复草稿"
      text={`此文档有 ${offer.drafts.length} 处未完成的修改草稿，是否恢复？`}
      confirmLabel="恢复"
      cancelLabel="丢弃"
      onConfirm={onRestore}
      onCancel={onDiscard}
      onDismiss={onKeep}
    >
      <ul className="draft-offer-list" data-draft-offer={offer.drafts.length}>
        {offer.drafts.map((draft) => (
          <li key={draft.id} data-draft-kind={draft.kind}>
            {draft.label}
          </li>
        ))}
      </ul>
    </ConfirmDialog>
  );
}
