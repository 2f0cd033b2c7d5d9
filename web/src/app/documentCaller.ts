// Commands on behalf of one open document. An answer is kept only while the document still
// stands at the session and revision it was asked at; a later one (after a commit, an undo or a
// reopen) is dropped, so a slow reply never overwrites what the user sees now.
import type { RevisionGate } from '../documents/revisionGate';
import type { DocumentCaller } from '../documents/types';

export type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

export function createDocumentCaller(gate: RevisionGate, invoke: Invoke): DocumentCaller {
  return async <T>(command: string, args: Record<string, unknown>) => {
    const ticket = gate.ticket();
    try {
      const answer = await invoke<T>(command, args);
      return gate.accepts(ticket) ? answer : undefined;
    } catch (error) {
      if (!gate.accepts(ticket)) return undefined;
      throw error;
    }
  };
}
