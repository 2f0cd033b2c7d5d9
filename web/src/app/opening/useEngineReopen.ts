// The engine was replaced: its sessions are gone. Each document shown is kept with its journal,
// to be given its edits again once open in a new session (useRestartRestore.ts; a document already
// waiting for that keeps what it waits with). A queued file is given back to the queue, to open
// from the file again in the tab waiting for it; a blank document starts blank again.
import { useCallback, type Dispatch } from 'react';
import { invoke } from '../../bridge/bridge';
import { errorMessage } from '../../errors/messages';
import { useBridgeEvent } from '../../shared/useBridgeEvent';
import { RESTART_BEGUN } from '../restart/restartReport';
import type { TabCallers } from '../session/documentCallers';
import { readEditorSession } from '../session/documentSession';
import type { Tab, TabAction } from '../tabs/tabs';
import type { LatestOpenDeps } from './documentOpenDeps';
import type { RestartRestore, ShowSession } from './useSessionShow';

interface EngineReopenDeps {
  latest: LatestOpenDeps;
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  restartRestore: RestartRestore;
  showSession: ShowSession;
  giveBack: (tab: Tab, requestId: string) => void;
}

export function useEngineReopen(deps: EngineReopenDeps) {
  const { latest, dispatch, callers, showSession, giveBack } = deps;
  const { restorations, restart, settleRestart } = deps.restartRestore;
  const reopenAll = useCallback(() => {
    restart.current.count += 1;
    const { awaiting } = restart.current;
    for (const tab of latest.current.tabs) {
      // What is still under way for the old session answers for nothing the tab shows.
      callers.get(tab.key).gate.leave();
      const journal = callers.get(tab.key).journal.current();
      if (!restorations.current.has(tab.key) && tab.doc && journal) {
        const title = tab.doc.fileName;
        const kept = { title, doc: tab.doc, savedRevisionId: tab.savedRevisionId, journal };
        restorations.current.set(tab.key, kept);
      }
      if (restorations.current.has(tab.key)) awaiting.add(tab.key);
      if (tab.requestId) {
        giveBack(tab, tab.requestId);
      } else if (tab.queuedName !== null) {
        // Already given back to the queue, and waiting for its renewed request.
        continue;
      } else {
        dispatch({ type: 'update', key: tab.key, change: { status: 'reopening', error: null } });
        invoke('editor_create_blank_session', readEditorSession)
          .then((session) => showSession(tab.key, session, null))
          .catch((error: unknown) => {
            const change = { status: 'failed', error: errorMessage(error) } as const;
            dispatch({ type: 'update', key: tab.key, change });
            settleRestart(tab.key, { title: tab.title, restored: 0, complete: false });
          });
      }
    }
    latest.current.onMessage(awaiting.size > 0 ? RESTART_BEGUN : 'PDF 引擎已重新启动。');
  }, [latest, callers, dispatch, showSession, giveBack, settleRestart, restorations, restart]);
  useBridgeEvent('sidecar-instance-changed', reopenAll);
}
