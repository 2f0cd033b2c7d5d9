// Above the pages: unsaved edits the tab holds and has not made on its document (an earlier run
// left them, or the file changed under them), to be restored or let go.
import { History } from 'lucide-react';
import type { JournalOffer } from '../tabs/tabs';

interface Props {
  offer: JournalOffer;
  onRestore: () => void;
  onDiscard: () => void;
}

export function JournalOfferBar({ offer, onRestore, onDiscard }: Props) {
  return (
    <div
      className="editbar document-notice"
      role="alert"
      data-journal-offer={offer.reason}
      data-file-changed={offer.changed ? 'true' : 'false'}
    >
      <History size={16} aria-hidden />
      <span className="document-notice-text">{offer.text}</span>
      <button type="button" className="button" data-action="journal-restore" onClick={onRestore}>
        {offer.changed ? '应用到现在的内容' : '恢复上次未保存的修改'}
      </button>
      <button type="button" className="button" data-action="journal-discard" onClick={onDiscard}>
        {offer.changed ? '保留文件现状，放弃修改' : '放弃这些修改'}
      </button>
    </div>
  );
}
