// Blank documents: a new one made on the user's word; those the page showed before it was loaded
// anew (their sessions live on), shown again from its records; and those an earlier run left edits
// of, made blank again with their edits offered, once at the start. None of them is in the queue.
import { useCallback, useEffect, useRef, type Dispatch } from 'react';
import { invoke } from '../../bridge/bridge';
import { errorMessage } from '../../errors/messages';
import { readPageModel } from '../../view/pageModel';
import type { JournalOffers } from '../restart/useJournalOffers';
import type { TabCallers } from '../session/documentCallers';
import { readEditorSession } from '../session/documentSession';
import { newTab } from '../tabs/newTab';
import type { createTabMemory } from '../tabs/tabRecords';
import type { TabAction } from '../tabs/tabs';
import type { LatestOpenDeps } from './documentOpenDeps';
import type { ShowSession } from './useSessionShow';

interface BlankDocumentsDeps {
  latest: LatestOpenDeps;
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  tabMemory: ReturnType<typeof createTabMemory>;
  offers: JournalOffers;
  showSession: ShowSession;
}

export function useBlankDocuments(deps: BlankDocumentsDeps) {
  const { latest, dispatch, callers, tabMemory, offers, showSession } = deps;
  // Session ids start again with a new engine; a tab's key must not.
  const blanks = useRef(0);
  const nextKey = useCallback(() => {
    blanks.current += 1;
    return `blank-${blanks.current}`;
  }, []);

  // A blank document the page kept is shown again once a read of a page has shown that the engine
  // still holds its session.
  useEffect(() => {
    for (const record of tabMemory.blanks()) {
      const key = nextKey();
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
  }, [callers, dispatch, tabMemory, nextKey]);

  const blanksLeft = useRef(true);
  useEffect(() => {
    if (!blanksLeft.current) return;
    blanksLeft.current = false;
    for (const left of offers.recovery.leftBlanks()) {
      const key = nextKey();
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
  }, [dispatch, offers, showSession, nextKey]);

  const createBlank = useCallback(async () => {
    try {
      const session = await invoke('editor_create_blank_session', readEditorSession);
      const key = nextKey();
      dispatch({ type: 'add', tab: newTab(key, '未命名.pdf', {}) });
      showSession(key, session, null);
    } catch (error) {
      latest.current.onError(error);
    }
  }, [latest, dispatch, showSession, nextKey]);

  return { createBlank };
}
