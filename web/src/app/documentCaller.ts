// Commands on behalf of one open document. An answer is kept only while the document still
// stands at the session and revision it was asked at; a later one (after a commit, an undo or a
// reopen) is dropped, so a slow reply never overwrites what the user sees now.
import type { Invoke } from '../bridge/bridge';
import type { RevisionGate } from '../documents/revisionGate';
import type { DocumentCaller } from '../documents/types';

export function createDocumentCaller(gate: RevisionGate, invoke: Invoke): DocumentCaller {
  return async (command, read, args) => {
    const ticket = gate.ticket();
    try {
      const answer = await invoke(command, read, args);
      return gate.accepts(ticket) ? answer : undefined;
    } catch (error) {
      if (!gate.accepts(ticket)) return undefined;
      throw error;
    }
  };
}
