// "已保存" says the document on disk is the one on screen. Once the document changes again (an
// edit, an undo past the save) or its tab closes, the message is no longer true and goes.
import type { Tab } from '../tabs/tabs';
import type { StatusMessage } from './statusMessage';

export function savedStatusHolds(message: StatusMessage, tabs: readonly Tab[]): boolean {
  const { saved } = message;
  if (!saved) return true;
  const doc = tabs.find((t) => t.key === saved.tabKey)?.doc;
  return doc?.revisionId === saved.revisionId && !doc.dirty;
}
