// Follows the shell's open queue into tabs: each request the queue holds opens in a tab of its
// own (or in the tab waiting for it), each one delivered again is acknowledged, a tab closed gives
// its queued file back, and a file that is no document gets no tab, only the reason.
import { useCallback, useEffect, useRef, useState, type Dispatch } from 'react';
import { invoke } from '../../bridge/bridge';
import { readNull } from '../../bridge/replyReader';
import { errorMessage } from '../../errors/messages';
import { markOpening } from '../../pdf/openingMarks';
import { openPdfAhead } from '../../pdf/pdfDocuments';
import { useBridgeEvent } from '../../shared/useBridgeEvent';
import type { JournalOffers } from '../restart/useJournalOffers';
import type { TabCallers } from '../session/documentCallers';
import { isRefusedDocument, readEditorSession } from '../session/documentSession';
import { newTab } from '../tabs/newTab';
import type { createTabMemory } from '../tabs/tabRecords';
import type { Tab, TabAction } from '../tabs/tabs';
import type { LatestOpenDeps } from './documentOpenDeps';
import {
  emptyInboxMemory,
  noticeMessage,
  planInbox,
  readOpenInbox,
  releaseRequest,
  serialRunner,
  type OpenInbox,
  type OpenRequest,
  type WaitingTab,
} from './openInbox';
import type { RestartRestore, ShowSession } from './useSessionShow';

interface OpenQueueDeps {
  latest: LatestOpenDeps;
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  tabMemory: ReturnType<typeof createTabMemory>;
  offers: JournalOffers;
  restartRestore: RestartRestore;
  showSession: ShowSession;
}

export function useOpenQueue(deps: OpenQueueDeps) {
  const { latest, dispatch, callers, tabMemory, offers, showSession } = deps;
  const { restorations, settleRestart } = deps.restartRestore;
  const memory = useRef(emptyInboxMemory);
  // Tabs whose queued file was given back to the queue, kept here rather than read from the
  // rendered tabs: the shell's announcement of the renewed entry may come before the next render.
  const waiting = useRef<WaitingTab[]>([]);

  // Gives the tab's queued file back to the shell and removes the tab.
  const drop = useCallback(
    (tabKey: string, requestId: string | null) => {
      if (requestId) {
        const released = releaseRequest(memory.current, requestId);
        memory.current = released.memory;
        invoke('document_open_release', readNull, {
          id: requestId,
          delivery: released.delivery,
        }).catch(latest.current.onError);
      }
      waiting.current = waiting.current.filter((w) => w.tabKey !== tabKey);
      restorations.current.delete(tabKey);
      settleRestart(tabKey, null);
      offers.closed(tabKey);
      callers.drop(tabKey);
      dispatch({ type: 'remove', key: tabKey });
    },
    [latest, callers, dispatch, settleRestart, offers, restorations],
  );

  const openRequest = useCallback(
    async (tabKey: string, request: OpenRequest) => {
      dispatch({ type: 'update', key: tabKey, change: { status: 'opening', error: null } });
      try {
        const session = await invoke('document_open_session', readEditorSession, {
          id: request.id,
        });
        markOpening('session-open');
        openPdfAhead({
          kind: 'revision',
          sessionId: session.sessionId,
          revisionId: session.artifactRevisionId,
          fileSize: session.fileSize,
        });
        showSession(
          tabKey,
          session,
          { fileName: request.fileName, path: request.path },
          tabMemory.take(request.id, session.sessionId),
        );
      } catch (error) {
        // A file that is no document gets no tab, only the reason; one whose unsaved edits wait
        // to be made again keeps its tab, to be closed by the user.
        const restoring = restorations.current.get(tabKey);
        if (isRefusedDocument(error) && !restoring) {
          drop(tabKey, request.id);
          latest.current.onOpenRefused(request.fileName, error);
        } else {
          dispatch({
            type: 'update',
            key: tabKey,
            change: { status: 'failed', error: errorMessage(error) },
          });
          latest.current.onError(error);
        }
        if (restoring)
          settleRestart(tabKey, { title: restoring.title, restored: 0, complete: false });
      }
    },
    [latest, dispatch, drop, showSession, tabMemory, settleRestart, restorations],
  );

  const [fetchInbox] = useState(() =>
    serialRunner(async () => {
      const { tabs, onNotice, onError } = latest.current;
      let inbox: OpenInbox;
      try {
        inbox = await invoke('document_open_inbox', readOpenInbox);
        markOpening('bridge-ready');
      } catch (error) {
        onError(error);
        return;
      }
      if (inbox.notice) onNotice(noticeMessage(inbox.notice));
      const held = new Set(tabs.flatMap((t) => (t.requestId ? [t.requestId] : [])));
      const plan = planInbox(inbox, memory.current, held, waiting.current);
      memory.current = plan.memory;
      const taken = new Set(plan.open.map((o) => o.tabKey));
      waiting.current = waiting.current.filter((w) => !taken.has(w.tabKey));
      const tabOf = new Map(
        tabs.flatMap((t) => (t.requestId ? [[t.requestId, t.key] as const] : [])),
      );
      for (const { request, tabKey } of plan.open) {
        const change = {
          requestId: request.id,
          delivery: request.delivery,
          queuedName: request.fileName,
          queuedPath: request.path,
        };
        const key = tabKey ?? `request:${request.id}`;
        if (tabKey) dispatch({ type: 'update', key, change });
        else dispatch({ type: 'add', tab: newTab(key, request.fileName, change) });
        tabOf.set(request.id, key);
        void openRequest(key, request);
      }
      for (const request of plan.acknowledge) {
        const tabKey = tabOf.get(request.id);
        if (tabKey)
          dispatch({ type: 'update', key: tabKey, change: { delivery: request.delivery } });
        invoke('document_open_ack', readNull, { id: request.id, delivery: request.delivery }).catch(
          onError,
        );
      }
      // A document opened again after an engine restart comes back to its own tab, in its place:
      // the tab the user looks at stays the one shown.
      const selected = plan.select === null ? undefined : tabOf.get(plan.select);
      if (selected && !taken.has(selected)) dispatch({ type: 'select', key: selected });
    }),
  );

  useEffect(() => {
    void fetchInbox();
  }, [fetchInbox]);
  useBridgeEvent('document-open-changed', () => void fetchInbox());

  const close = useCallback((tab: Tab) => drop(tab.key, tab.requestId), [drop]);

  // A tab whose file failed to open asks the queue's request again.
  const retry = useCallback(
    (tab: Tab) => {
      if (!tab.requestId || !tab.queuedName) return;
      const { requestId: id, queuedName: fileName, queuedPath: path, delivery } = tab;
      void openRequest(tab.key, { id, fileName, path, delivery, pending: false });
    },
    [openRequest],
  );

  // The engine was replaced and the tab's session with it: its queued file is given back to the
  // queue with a delivery below its own, which renews the entry without a session, so that it
  // opens from the file again and comes back to this tab.
  const giveBack = useCallback(
    (tab: Tab, requestId: string) => {
      memory.current = releaseRequest(memory.current, requestId).memory;
      if (tab.queuedName !== null)
        waiting.current.push({ tabKey: tab.key, fileName: tab.queuedName, path: tab.queuedPath });
      const change = { status: 'reopening', requestId: null, error: null } as const;
      dispatch({ type: 'update', key: tab.key, change });
      invoke('document_open_release', readNull, { id: requestId, delivery: 0 }).catch(
        latest.current.onError,
      );
    },
    [latest, dispatch],
  );

  return { close, retry, giveBack };
}
