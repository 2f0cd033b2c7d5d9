// The workspace's side of opening documents, one hook for each of its parts: following the shell's
// open queue into tabs and closing them (useOpenQueue.ts), the open dialog, blank documents
// (useBlankDocuments.ts), opening every document again when the engine was replaced
// (useEngineReopen.ts; its sessions are gone with it, and useRestartRestore.ts makes its unsaved
// edits again there), offering the edits a run that ended without a word left
// (useJournalOffers.ts), and showing the documents again as they were when the page is loaded anew
// after its process ended (their sessions live on; useSessionShow.ts).
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { readNull } from '../../bridge/replyReader';
import { useJournalOffers } from '../restart/useJournalOffers';
import { useRestartRestore } from '../restart/useRestartRestore';
import { createTabMemory } from '../tabs/tabRecords';
import type { DocumentOpenDeps } from './documentOpenDeps';
import { useBlankDocuments } from './useBlankDocuments';
import { useEngineReopen } from './useEngineReopen';
import { useOpenQueue } from './useOpenQueue';
import { useSessionShow } from './useSessionShow';

export function useDocumentOpen(deps: DocumentOpenDeps) {
  const { dispatch, callers } = deps;
  const latest = useRef(deps);
  latest.current = deps;
  // What the page kept of its documents before it was loaded anew, read before anything is written.
  const [tabMemory] = useState(createTabMemory);
  useEffect(
    () => tabMemory.update(deps.tabs, (key) => callers.get(key).journal.current()),
    [tabMemory, deps.tabs, callers],
  );
  const offers = useJournalOffers({
    tabs: deps.tabs,
    dispatch,
    callers,
    onMessage: (message) => latest.current.onMessage(message),
  });
  const restartRestore = useRestartRestore({
    dispatch,
    callers,
    offers,
    onMessage: (message) => latest.current.onMessage(message),
    onNotice: (message) => latest.current.onNotice(message),
  });
  const showSession = useSessionShow({ dispatch, callers, offers, restartRestore });
  const parts = { latest, dispatch, callers, tabMemory, offers, restartRestore, showSession };
  const queue = useOpenQueue(parts);
  const { createBlank } = useBlankDocuments(parts);
  useEngineReopen({ ...parts, giveBack: queue.giveBack });

  const pick = useCallback(() => {
    invoke('document_open_pick', readNull).catch(latest.current.onError);
  }, []);

  return {
    pick,
    createBlank,
    close: queue.close,
    retry: queue.retry,
    restoreOffered: offers.restore,
    discardOffered: offers.discard,
    forgetUnsaved: offers.forgetRun,
  };
}
