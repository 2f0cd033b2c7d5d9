// What a save leaves: the tab's journal told how far the file now holds its edits, and "已保存" on
// the status line until the document changes again.
import { useCallback, useEffect, useRef, type Dispatch } from 'react';
import type { TabCallers } from '../session/documentCallers';
import type { StatusMessage } from '../shown/statusMessage';
import { savedStatusHolds } from '../shown/savedStatus';
import type { WorkbenchAction } from '../shown/workbenchState';
import type { Tab } from '../tabs/tabs';

interface SavedDeps {
  tabs: Tab[];
  callers: TabCallers;
  status: StatusMessage | null;
  show: Dispatch<WorkbenchAction>;
}

// The handler of a save done: the tab `tabKey` was written at `revisionId` to `path`.
export function useSaved({ tabs, callers, status, show }: SavedDeps) {
  const shownTabs = useRef(tabs);
  shownTabs.current = tabs;
  // A document written over the file it was opened from has its edits up to there in that file.
  const onSaved = useCallback(
    (tabKey: string, revisionId: string, text: string, path: string | null) => {
      const opened = shownTabs.current.find((t) => t.key === tabKey)?.queuedPath ?? null;
      callers.get(tabKey).journal.saved(revisionId, path !== null && path === opened);
      show({ type: 'status', message: { text, error: false, saved: { tabKey, revisionId } } });
    },
    [callers, show],
  );
  useEffect(() => {
    if (status && !savedStatusHolds(status, tabs)) show({ type: 'status', message: null });
  }, [status, tabs, show]);
  return onSaved;
}
