// Shows a document opened in a session in its tab. A tab waiting to be given its edits again after
// an engine restart hands the session to that restore instead. A record the page kept gives the
// document back as it was: what the session cannot tell (the revision last saved, the file saved
// to) comes from it. A file opened anew is offered the edits a run that ended without a word left.
import { useCallback, type Dispatch } from 'react';
import { sameBaseFile } from '../restart/journalRecovery';
import type { JournalOffers } from '../restart/useJournalOffers';
import type { useRestartRestore } from '../restart/useRestartRestore';
import type { TabCallers } from '../session/documentCallers';
import {
  documentFromSession,
  type EditorSession,
  type QueuedFile,
} from '../session/documentSession';
import { restoredDocument, type TabRecord } from '../tabs/tabRecords';
import type { TabAction } from '../tabs/tabs';

export type RestartRestore = ReturnType<typeof useRestartRestore>;

interface SessionShowDeps {
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  offers: JournalOffers;
  restartRestore: RestartRestore;
}

export function useSessionShow(deps: SessionShowDeps) {
  const { dispatch, callers, offers } = deps;
  const { restorations, restore } = deps.restartRestore;
  return useCallback(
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
}

export type ShowSession = ReturnType<typeof useSessionShow>;
