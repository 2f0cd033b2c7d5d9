// One revision gate, caller and edit journal per tab, kept across renders. The gate follows the
// tab's document: whoever moves the document to another session or revision sets it first. The
// journal follows the session the tab's document was opened as (or opened again as).
import type { Invoke } from '../../bridge/bridge';
import { createRevisionGate, type RevisionGate } from '../../documents/revisionGate';
import type { DocumentCaller } from '../../documents/types';
import { createDocumentCaller } from './documentCaller';
import type { OpenedFile } from './documentSession';
import { emptyJournal, recordCall, recordSave, type EditJournal } from './editJournal';

export interface JournalKeeper {
  // The document is now the session `sessionId` at `revisionId`, as its file gave it (of
  // `fileSize` bytes), or as a kept journal of the same session says.
  begin: (
    sessionId: string,
    revisionId: string,
    fileSize: number | null,
    kept?: EditJournal | null,
    file?: OpenedFile | null,
  ) => void;
  // None before the document was first opened.
  current: () => EditJournal | null;
  // The document was written at `revisionId`, over the file it was opened from or elsewhere.
  saved: (revisionId: string, overOpenedFile: boolean) => void;
}

export interface TabCaller {
  gate: RevisionGate;
  call: DocumentCaller;
  journal: JournalKeeper;
}

function createJournalKeeper() {
  let journal: EditJournal | null = null;
  const keeper: JournalKeeper = {
    begin(sessionId, revisionId, fileSize, kept = null, file = null) {
      journal =
        kept?.sessionId === sessionId ? kept : emptyJournal(sessionId, revisionId, fileSize, file);
    },
    current: () => journal,
    saved(revisionId, overOpenedFile) {
      if (journal) journal = recordSave(journal, revisionId, overOpenedFile);
    },
  };
  return {
    keeper,
    observe: (call: Parameters<typeof recordCall>[1], reply: unknown) => {
      if (journal) journal = recordCall(journal, call, reply);
    },
  };
}

export function createTabCallers(invoke: Invoke) {
  const byTab = new Map<string, TabCaller>();
  return {
    get(tabKey: string): TabCaller {
      let found = byTab.get(tabKey);
      if (!found) {
        const gate = createRevisionGate();
        const { keeper, observe } = createJournalKeeper();
        found = { gate, call: createDocumentCaller(gate, invoke, observe), journal: keeper };
        byTab.set(tabKey, found);
      }
      return found;
    },
    drop(tabKey: string): void {
      byTab.delete(tabKey);
    },
  };
}

export type TabCallers = ReturnType<typeof createTabCallers>;
