// Commands on behalf of one open document. An answer is kept only while the document still
// stands at the session and revision it was asked at; a later one (after a commit, an undo or a
// reopen) is dropped, so a slow reply never overwrites what the user sees now. Every answer the
// shell gave, kept or dropped, is shown to `observe` with the call it answers (the edit journal
// learns there what was done to the document).
import type { Invoke } from '../../bridge/bridge';
import type { RevisionGate } from '../../documents/revisionGate';
import type { DocumentCaller } from '../../documents/types';
import type { JournalCall } from './editJournal';

export type CallObserver = (call: JournalCall, reply: unknown) => void;

export function createDocumentCaller(
  gate: RevisionGate,
  invoke: Invoke,
  observe: CallObserver = () => undefined,
): DocumentCaller {
  return async (command, read, args) => {
    const ticket = gate.ticket();
    try {
      let reply: unknown;
      const answer = await invoke(
        command,
        (value) => {
          reply = value;
          return read(value);
        },
        args,
      );
      observe({ command, args, revisionId: ticket.revisionId }, reply);
      return gate.accepts(ticket) ? answer : undefined;
    } catch (error) {
      if (!gate.accepts(ticket)) return undefined;
      throw error;
    }
  };
}
