// The side of opening documents that gives a tab its edits again once its document is open in a
// new engine's session after the engine was replaced: which tabs wait for that and with what, the
// replay of each one's journal, and the status line's word once every tab knows how it went.
// A journal made on a file that changed on disk since waits for the user's word instead.
import { useCallback, useRef, useState, type Dispatch } from 'react';
import type { OpenDocument } from '../../documents/types';
import { createDraftStore, type DraftStore } from '../../drafts/draftStore';
import type { TabCallers } from '../session/documentCallers';
import { reopenedKey, type EditorSession } from '../session/documentSession';
import type { EditJournal } from '../session/editJournal';
import type { TabAction } from '../tabs/tabs';
import { sameBaseFile } from './journalRecovery';
import { replayJournal } from './journalReplay';
import { nothingReplayed, restartedTab } from './restartOutcome';
import { restartSummary, type TabRestart } from './restartReport';
import type { JournalOffers } from './useJournalOffers';

// A tab whose document the engine lost with its session: the document as the tab showed it and
// the edits to make again once the file is open in a new session.
export interface Restoration {
  title: string;
  doc: OpenDocument;
  savedRevisionId: string | null;
  journal: EditJournal;
}

interface RestartRestoreDeps {
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  offers: JournalOffers;
  onMessage: (message: string) => void;
  onNotice: (message: string) => void;
}

function localDrafts(): DraftStore | null {
  try {
    return createDraftStore(window.localStorage);
  } catch {
    return null;
  }
}

export function useRestartRestore(deps: RestartRestoreDeps) {
  const { dispatch, callers, offers } = deps;
  const latest = useRef(deps);
  latest.current = deps;
  const [drafts] = useState(localDrafts);
  // The tabs whose documents wait to be given their edits again after an engine restart, and how
  // the restart went for those that know.
  const restorations = useRef(new Map<string, Restoration>());
  const restart = useRef({ count: 0, awaiting: new Set<string>(), settled: [] as TabRestart[] });

  // The restart is over for one tab (or it closed: no result); the status line says how it went
  // once it is over for all.
  const settleRestart = useCallback((tabKey: string, result: TabRestart | null) => {
    const { awaiting, settled } = restart.current;
    if (!awaiting.delete(tabKey)) return;
    if (result) settled.push(result);
    if (awaiting.size > 0) return;
    const summary = restartSummary(settled);
    restart.current.settled = [];
    if (summary.error) latest.current.onNotice(summary.text);
    else latest.current.onMessage(summary.text);
  }, []);

  // The file is open again in a new session: its journal's edits are made again there, one by
  // one, while the tab shows how far it got and takes no edits. An edit the engine refuses ends
  // it: the tab names it and those after it.
  const restore = useCallback(
    async (tabKey: string, session: EditorSession, restoration: Restoration) => {
      const caller = callers.get(tabKey);
      const { journal } = restoration;
      const restartCount = restart.current.count;
      const target = { sessionId: session.sessionId, revisionId: session.artifactRevisionId };
      caller.gate.set(target.sessionId, target.revisionId);
      caller.journal.begin(
        target.sessionId,
        target.revisionId,
        session.fileSize,
        null,
        session.openedFile,
      );
      const total = journal.entries.length;
      const changed = total > 0 && !sameBaseFile(journal, session.openedFile, session.fileSize);
      const progress = (done: number) => {
        const notice = `PDF 引擎已重新启动，正在恢复未保存的修改（${done}/${total}）…`;
        dispatch({ type: 'update', key: tabKey, change: { status: 'restoring', notice } });
      };
      let outcome = nothingReplayed(journal, session);
      if (total > 0 && !changed) {
        progress(0);
        outcome = await replayJournal(journal, target, {
          // A tab closed meanwhile, or an engine replaced once more, asks nothing further.
          call: (command, read, args) =>
            restorations.current.get(tabKey) === restoration &&
            restart.current.count === restartCount
              ? caller.call(command, read, args)
              : Promise.resolve(undefined),
          onCommitted: (reply, done) => {
            caller.gate.set(target.sessionId, reply.artifactRevisionId);
            progress(done);
          },
        });
      }
      // Replaced once more (the next session starts over from the same journal), or closed.
      const superseded = restart.current.count !== restartCount;
      if (superseded || outcome.abandoned || restorations.current.get(tabKey) !== restoration)
        return;
      restorations.current.delete(tabKey);
      const restarted = restartedTab(restoration, session, outcome, changed);
      const { savedRevisionId, complete } = restarted;
      // Edits made on a file changed since wait for the user to say where they go; the drafts
      // typed on the old content stay with it. Otherwise drafts typed on a lost revision are
      // offered on the one that stands for it now.
      const notice = changed ? null : restarted.notice;
      const doc = changed
        ? { ...restarted.doc, key: reopenedKey(restarted.doc.key, session) }
        : restarted.doc;
      if (changed) offers.offerChanged(tabKey, journal);
      else for (const [from, to] of restarted.draftMoves) drafts?.moveRevision(doc.key, from, to);
      caller.gate.set(doc.sessionId, doc.revisionId);
      const change = { doc, status: 'ready', error: null, notice, savedRevisionId } as const;
      dispatch({ type: 'update', key: tabKey, change });
      settleRestart(tabKey, { title: restoration.title, restored: outcome.replayed, complete });
    },
    [callers, dispatch, drafts, settleRestart, offers],
  );

  return { restorations, restart, settleRestart, restore };
}
