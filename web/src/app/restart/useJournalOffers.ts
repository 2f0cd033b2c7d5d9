// Edits a tab holds and has not made on its document yet, waiting for the user's word: those an
// earlier run of the program left when it ended without a word, offered when their file is opened
// again (or a blank document's at the start), and those an engine restart found made on a file
// that changed on disk since. Restoring makes them again as after an engine restart, one by one,
// ended by the first one the engine refuses, which the tab names; letting them go keeps the
// document as it is. Meanwhile every tab's journal with edits is kept where the next run finds it.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch } from 'react';
import type { OpenDocument } from '../../documents/types';
import type { TabCallers } from '../session/documentCallers';
import { movedDocument } from '../session/documentSession';
import type { EditJournal } from '../session/editJournal';
import type { JournalOffer, Tab, TabAction } from '../tabs/tabs';
import { localJournalRecovery, type LeftRecord, type RecoveryRecord } from './journalRecovery';
import { replayJournal } from './journalReplay';
import { unrestoredNotice } from './restartReport';

interface Pending {
  journal: EditJournal;
  // The storage key of an earlier run's record the offer came from.
  left: string | null;
}

interface JournalOffersDeps {
  tabs: Tab[];
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  onMessage: (message: string) => void;
}

function offerText(count: number, changed: boolean, earlierRun: boolean): string {
  const what = earlierRun
    ? `上次未正常退出，留下 ${count} 处未保存的修改。`
    : `引擎重启后，有 ${count} 处未保存的修改尚未恢复。`;
  const file = changed
    ? '文件在打开后已在磁盘上被改动：应用会把这些修改放到文件现在的内容上。'
    : '';
  return `${what}${file}`;
}

export function useJournalOffers(deps: JournalOffersDeps) {
  const { dispatch, callers } = deps;
  const latest = useRef(deps);
  latest.current = deps;
  const [recovery] = useState(localJournalRecovery);
  const pending = useRef(new Map<string, Pending>());
  // The window is closing with its edits let go: nothing is kept any more.
  const stopped = useRef(false);

  // Every document with unsaved edits is kept as it stands, for a run that ends without a word.
  useEffect(() => {
    if (stopped.current) return;
    const records = new Map<string, RecoveryRecord>();
    for (const tab of deps.tabs) {
      const journal = callers.get(tab.key).journal.current();
      const waiting = pending.current.get(tab.key);
      const kept = waiting && !waiting.left ? waiting.journal : journal;
      // A document saved (elsewhere, too) has nothing a crash could lose, unless it waits for
      // its edits.
      if (!tab.doc || !kept || kept.entries.length === 0) continue;
      if (!tab.doc.dirty && !waiting) continue;
      // The file the edits start from is the one opened, wherever the document was saved since.
      const { key, fileName } = tab.doc;
      const path = tab.queuedPath;
      records.set(tab.key, { docKey: key, fileName, path, file: kept.baseFile, journal: kept });
    }
    recovery.keep(records);
  }, [deps.tabs, callers, recovery]);

  const show = useCallback(
    (tabKey: string, waiting: Pending, offer: JournalOffer) => {
      pending.current.set(tabKey, waiting);
      dispatch({ type: 'update', key: tabKey, change: { offer } });
    },
    [dispatch],
  );

  // The tab's document was just opened from its file: an earlier run's edits of it are offered.
  const offerLeft = useCallback(
    (tabKey: string, doc: OpenDocument, sameFile: (journal: EditJournal) => boolean) => {
      const left = doc.path === null ? null : recovery.leftFor(doc.path);
      if (!left) return;
      const { journal } = left.record;
      const changed = !sameFile(journal);
      const text = offerText(journal.entries.length, changed, true);
      show(tabKey, { journal, left: left.key }, { reason: 'recovered', changed, text });
    },
    [recovery, show],
  );

  // A blank document made for the edits an earlier run left of one.
  const offerBlank = useCallback(
    (tabKey: string, left: LeftRecord) => {
      const { journal } = left.record;
      const text = offerText(journal.entries.length, false, true);
      show(tabKey, { journal, left: left.key }, { reason: 'recovered', changed: false, text });
    },
    [show],
  );

  // An engine restart found the file changed under the tab's edits.
  const offerChanged = useCallback(
    (tabKey: string, journal: EditJournal) => {
      const text = offerText(journal.entries.length, true, false);
      show(tabKey, { journal, left: null }, { reason: 'changed', changed: true, text });
    },
    [show],
  );

  const settle = useCallback(
    (tab: Tab) => {
      const waiting = pending.current.get(tab.key);
      pending.current.delete(tab.key);
      if (waiting?.left) recovery.forget(waiting.left);
      dispatch({ type: 'update', key: tab.key, change: { offer: undefined } });
      return waiting;
    },
    [dispatch, recovery],
  );

  const restore = useCallback(
    async (tab: Tab) => {
      const doc = tab.doc;
      const waiting = settle(tab);
      if (!waiting || !doc) return;
      const caller = callers.get(tab.key);
      const { journal } = waiting;
      const total = journal.entries.length;
      const progress = (done: number) => {
        const notice = `正在恢复未保存的修改（${done}/${total}）…`;
        dispatch({ type: 'update', key: tab.key, change: { status: 'restoring', notice } });
      };
      progress(0);
      const target = { sessionId: doc.sessionId, revisionId: doc.revisionId };
      const outcome = await replayJournal(journal, target, {
        call: caller.call,
        onCommitted: (reply, done) => {
          caller.gate.set(target.sessionId, reply.artifactRevisionId);
          progress(done);
        },
      });
      if (outcome.abandoned) return;
      const reached = outcome.reached;
      const moved = reached ? { ...doc, ...movedDocument(doc, reached, tab.savedRevisionId) } : doc;
      const notice = outcome.failed
        ? unrestoredNotice(journal.entries, outcome.failed.index, outcome.failed.error)
        : null;
      caller.gate.set(moved.sessionId, moved.revisionId);
      dispatch({ type: 'update', key: tab.key, change: { status: 'ready', doc: moved, notice } });
      latest.current.onMessage(`已恢复 ${outcome.replayed} 处未保存的修改。`);
    },
    [callers, dispatch, settle],
  );

  const discard = useCallback((tab: Tab) => void settle(tab), [settle]);

  // A tab closed: what it waited with goes with it (an earlier run's record stays for later).
  const closed = useCallback((tabKey: string) => pending.current.delete(tabKey), []);

  // The window closes with its unsaved edits let go: none is kept for the next run.
  const forgetRun = useCallback(() => {
    stopped.current = true;
    recovery.keep(new Map());
  }, [recovery]);

  return useMemo(
    () => ({ offerLeft, offerBlank, offerChanged, restore, discard, closed, forgetRun, recovery }),
    [offerLeft, offerBlank, offerChanged, restore, discard, closed, forgetRun, recovery],
  );
}
export type JournalOffers = ReturnType<typeof useJournalOffers>;
