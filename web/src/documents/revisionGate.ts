// Tells an answer still meant for the document from one that arrived for a session or revision
// the document has since left: a ticket taken before a call is accepted afterwards only while the
// document still stands where it stood.

export interface GateTicket {
  readonly sessionId: string | null;
  readonly revisionId: string | null;
}

export interface RevisionGate {
  set: (sessionId: string, revisionId: string) => void;
  // The document has left its session (the engine that held it was replaced): nothing asked of
  // it before is an answer for it any more.
  leave: () => void;
  ticket: () => GateTicket;
  accepts: (t: GateTicket) => boolean;
}

export function createRevisionGate(): RevisionGate {
  let current: GateTicket = { sessionId: null, revisionId: null };
  return {
    set(sessionId, revisionId) {
      current = { sessionId, revisionId };
    },
    leave() {
      current = { sessionId: null, revisionId: null };
    },
    ticket: () => current,
    accepts: (t) => t.sessionId === current.sessionId && t.revisionId === current.revisionId,
  };
}
