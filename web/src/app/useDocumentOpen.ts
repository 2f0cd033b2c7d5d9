// The workspace's side of opening documents: following the shell's open queue into tabs, the open
// dialog, blank documents, closing tabs, opening every document again when the engine was
// replaced (its sessions are gone with it; useRestartRestore.ts makes its unsaved edits again
// there), offering the edits a run that ended without a word left (useJournalOffers.ts), and
// showing the documents again as they were when the page is loaded anew after its process ended
// (their sessions live on).
import { useCallback, useEffect, useRef, useState, type Dispatch } from 'react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import { errorMessage } from '../errors/messages';
import { markOpening } from '../pdf/openingMarks';
import { openPdfAhead } from '../pdf/pdfDocuments';
import { readPageModel } from '../view/pageModel';
import {
  documentFromSession,
  isRefusedDocument,
  readEditorSession,
  type EditorSession,
  type QueuedFile,
} from './documentSession';
import type { TabCallers } from './documentCallers';
import { sameBaseFile } from './journalRecovery';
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
import { RESTART_BEGUN } from './restartReport';
import { createTabMemory, restoredDocument, type TabRecord } from './tabRecords';
import type { Tab, TabAction } from './tabs';
import { useBridgeEvent } from '../shared/useBridgeEvent';
import { useJournalOffers } from './useJournalOffers';
import { useRestartRestore } from './useRestartRestore';

interface DocumentOpenDeps {
  tabs: Tab[];
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  onError: (error: unknown) => void;
  onMessage: (message: string) => void;
  onNotice: (message: string) => void;
  // A file given to open is no document it can show.
  onOpenRefused: (fileName: string, error: unknown) => void;
}

function newTab(key: string, title: string, change: Partial<Tab>): Tab {
  return {
    key,
    title,
    requestId: null,
    delivery: 0,
    queuedName: null,
    queuedPath: null,
    savedRevisionId: null,
    status: 'opening',
    doc: null,
    error: null,
    notice: null,
    ...change,
  };
}

export function useDocumentOpen(deps: DocumentOpenDeps) {
  const { dispatch, callers } = deps;
  const latest = useRef(deps);
  latest.current = deps;
  const memory = useRef(emptyInboxMemory);
  const blanks = useRef(0);
  // Tabs whose queued file was given back to the queue, kept here rather than read from the
  // rendered tabs: the shell's announcement of the renewed entry may come before the next render.
  const waiting = useRef<WaitingTab[]>([]);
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
  const { restorations, restart, settleRestart, restore } = useRestartRestore({
    dispatch,
    callers,
    offers,
    onMessage: (message) => latest.current.onMessage(message),
    onNotice: (message) => latest.current.onNotice(message),
  });

  // A record the page kept gives the document back as it was: what the session cannot tell (the
  // revision last saved, the file saved to) comes from it.
  const showSession = useCallback(
    (
      tabKey: string,
      session: EditorSession,
      file: QueuedFile | null,
      record: TabRecord | null = null,
    ) => {
      const restoration = record ? undefined : restorations.current.get(tabKey);
      if (restoration) {
        void restore(tabKey, session, restoration);
        return;
      }
      const current = {
        revisionId: session.artifactRevisionId,
        pageCount: session.pageCount,
        fileSize: session.fileSize,
      };
      const doc = record ? restoredDocument(record, current) : documentFromSession(session, file);
      const savedRevisionId = record ? record.savedRevisionId : session.artifactRevisionId;
      const caller = callers.get(tabKey);
      caller.gate.set(session.sessionId, session.artifactRevisionId);
      caller.journal.begin(
        session.sessionId,
        session.artifactRevisionId,
        session.fileSize,
        record?.journal,
        session.openedFile,
      );
      dispatch({
        type: 'update',
        key: tabKey,
        change: { doc, status: 'ready', error: null, notice: null, savedRevisionId },
      });
      if (!record && file)
        offers.offerLeft(tabKey, doc, (j) => sameBaseFile(j, session.openedFile, session.fileSize));
    },
    [callers, dispatch, restore, offers, restorations],
  );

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
    [callers, dispatch, settleRestart, offers, restorations],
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
    [dispatch, drop, showSession, tabMemory, settleRestart, restorations],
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

  // Blank documents are not in the queue: the page shows them again from its records, once a read
  // of a page has shown that the engine still holds their sessions.
  useEffect(() => {
    for (const record of tabMemory.blanks()) {
      blanks.current += 1;
      const key = `blank-${blanks.current}`;
      dispatch({ type: 'add', tab: newTab(key, record.doc.fileName, {}) });
      invoke('editor_page', readPageModel, { sessionId: record.doc.sessionId, page: 0 })
        .then(() => {
          tabMemory.settle(record);
          const caller = callers.get(key);
          caller.gate.set(record.doc.sessionId, record.doc.revisionId);
          const { sessionId, revisionId } = record.doc;
          caller.journal.begin(sessionId, revisionId, null, record.journal);
          const change = {
            doc: { ...record.doc },
            status: 'ready',
            error: null,
            savedRevisionId: record.savedRevisionId,
          } as const;
          dispatch({ type: 'update', key, change });
        })
        .catch((error: unknown) => {
          tabMemory.settle(record);
          dispatch({
            type: 'update',
            key,
            change: { status: 'failed', error: errorMessage(error) },
          });
        });
    }
  }, [callers, dispatch, tabMemory]);
  useBridgeEvent('document-open-changed', () => void fetchInbox());

  const pick = useCallback(() => {
    invoke('document_open_pick', readNull).catch(latest.current.onError);
  }, []);

  const createBlank = useCallback(async () => {
    try {
      const session = await invoke('editor_create_blank_session', readEditorSession);
      // Session ids start again with a new engine; a tab's key must not.
      blanks.current += 1;
      const key = `blank-${blanks.current}`;
      dispatch({ type: 'add', tab: newTab(key, '未命名.pdf', {}) });
      showSession(key, session, null);
    } catch (error) {
      latest.current.onError(error);
    }
  }, [dispatch, showSession]);

  const close = useCallback((tab: Tab) => drop(tab.key, tab.requestId), [drop]);

  // The engine was replaced: its sessions are gone. Each document shown is kept with its journal,
  // to be given its edits again once open in a new session (a document already waiting for that
  // keeps what it waits with). A queued file is given back to the queue with a delivery below its
  // own, which renews the entry without a session, so that it opens from the file again and comes
  // back to the tab waiting for it; a blank document starts blank again.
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
        memory.current = releaseRequest(memory.current, tab.requestId).memory;
        if (tab.queuedName !== null)
          waiting.current.push({
            tabKey: tab.key,
            fileName: tab.queuedName,
            path: tab.queuedPath,
          });
        const change = { status: 'reopening', requestId: null, error: null } as const;
        dispatch({ type: 'update', key: tab.key, change });
        invoke('document_open_release', readNull, { id: tab.requestId, delivery: 0 }).catch(
          latest.current.onError,
        );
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
  }, [callers, dispatch, showSession, settleRestart, restorations, restart]);
  useBridgeEvent('sidecar-instance-changed', reopenAll);

  const retry = useCallback(
    (tab: Tab) => {
      if (tab.requestId && tab.queuedName) {
        const request = {
          id: tab.requestId,
          fileName: tab.queuedName,
          path: tab.queuedPath,
          delivery: tab.delivery,
          pending: false,
        };
        void openRequest(tab.key, request);
      }
    },
    [openRequest],
  );

  // The blank documents an earlier run left edits of are made blank again, their edits offered,
  // once at the start.
  const blanksLeft = useRef(true);
  useEffect(() => {
    if (!blanksLeft.current) return;
    blanksLeft.current = false;
    for (const left of offers.recovery.leftBlanks()) {
      blanks.current += 1;
      const key = `blank-${blanks.current}`;
      dispatch({ type: 'add', tab: newTab(key, left.record.fileName, {}) });
      invoke('editor_create_blank_session', readEditorSession)
        .then((session) => {
          showSession(key, session, null);
          offers.offerBlank(key, left);
        })
        .catch((error: unknown) => {
          dispatch({
            type: 'update',
            key,
            change: { status: 'failed', error: errorMessage(error) },
          });
        });
    }
  }, [dispatch, offers, showSession]);

  return {
    pick,
    createBlank,
    close,
    retry,
    restoreOffered: offers.restore,
    discardOffered: offers.discard,
    forgetUnsaved: offers.forgetRun,
  };
}
