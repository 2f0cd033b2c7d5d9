// Closing with unsaved work: a tab whose document has unsaved edits, or the window while any
// has, asks first (see UnsavedChangesDialog). Saving saves each such document in turn (the
// window's shown one by one, so that the user knows which one a save dialog is for) and closes
// only when all were saved; a save given up or failed keeps everything open. The shell asks the
// page before the user's close of the window goes through.
import { useCallback, useEffect, useRef, useState } from 'react';
import { onCloseRequest } from '../../bridge/bridge';
import type { Tab } from '../tabs/tabs';
import type { SaveResult } from './useSave';

export type Closing = { tabs: Tab[]; closingWindow: boolean } | null;

interface ClosingDeps {
  tabs: Tab[];
  save: (tab: Tab) => Promise<SaveResult>;
  close: (tab: Tab) => void;
  select: (key: string) => void;
  // The user let the unsaved edits go with the window: nothing of them is offered at the next run.
  forgetUnsaved: () => void;
}

function unsaved(tabs: readonly Tab[]): Tab[] {
  return tabs.filter((t) => t.doc?.dirty === true);
}

export function useClosing(deps: ClosingDeps) {
  const latest = useRef(deps);
  latest.current = deps;
  const [closing, setClosing] = useState<Closing>(null);

  const requestClose = useCallback((tab: Tab) => {
    if (tab.doc?.dirty) setClosing({ tabs: [tab], closingWindow: false });
    else latest.current.close(tab);
  }, []);

  useEffect(() => {
    onCloseRequest(() => {
      const waiting = unsaved(latest.current.tabs);
      if (waiting.length === 0) return false;
      setClosing({ tabs: waiting, closingWindow: true });
      return true;
    });
    return () => onCloseRequest(null);
  }, []);

  const finish = useCallback((shown: NonNullable<Closing>) => {
    if (shown.closingWindow) window.close();
    else for (const tab of shown.tabs) latest.current.close(tab);
  }, []);

  const saveAndClose = useCallback(async () => {
    const shown = closing;
    if (!shown) return;
    setClosing(null);
    for (const tab of shown.tabs) {
      // The tab as it is now: its document may have moved on since the question was asked.
      const now = latest.current.tabs.find((t) => t.key === tab.key);
      if (!now?.doc?.dirty) continue;
      if (shown.closingWindow) latest.current.select(now.key);
      if ((await latest.current.save(now)) !== 'saved') return;
    }
    finish(shown);
  }, [closing, finish]);

  const discardAndClose = useCallback(() => {
    if (!closing) return;
    setClosing(null);
    if (closing.closingWindow) latest.current.forgetUnsaved();
    finish(closing);
  }, [closing, finish]);

  const cancel = useCallback(() => setClosing(null), []);

  return { closing, requestClose, saveAndClose, discardAndClose, cancel };
}
