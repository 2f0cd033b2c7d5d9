// One revision gate and caller per tab, kept across renders. The gate follows the tab's document:
// whoever moves the document to another session or revision sets it first.
import { createRevisionGate, type RevisionGate } from '../documents/revisionGate';
import type { DocumentCaller } from '../documents/types';
import type { Invoke } from '../bridge/bridge';
import { createDocumentCaller } from './documentCaller';

export interface TabCaller {
  gate: RevisionGate;
  call: DocumentCaller;
}

export function createTabCallers(invoke: Invoke) {
  const byTab = new Map<string, TabCaller>();
  return {
    get(tabKey: string): TabCaller {
      let found = byTab.get(tabKey);
      if (!found) {
        const gate = createRevisionGate();
        found = { gate, call: createDocumentCaller(gate, invoke) };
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
