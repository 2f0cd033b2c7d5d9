// Above the pages: what the user should know of the document shown (the edits an engine restart
// could not make again), until they say they have read it.
import { CircleAlert } from 'lucide-react';

export function DocumentNotice({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  return (
    <div className="editbar document-notice" role="alert">
      <CircleAlert size={16} aria-hidden />
      <span className="document-notice-text" data-document-notice="">
        {text}
      </span>
      <button type="button" className="button" data-action="notice-dismiss" onClick={onDismiss}>
        知道了
      </button>
    </div>
  );
}
