// Makes a journal's edits again on a new session of the same file: each edit previewed and
// committed as it was, with the old session's ids replaced by the new one's (the session, every
// revision reached so far, the ids of each new preview's answer). The first edit the engine
// refuses ends the replay: the edits after it were made on top of it.
import { readId, readRecord, type ReplyReader } from '../../bridge/replyReader';
import { readCommitReply } from '../../documents/replies';
import type { CommitReply, DocumentCaller } from '../../documents/types';
import type { EditJournal, JournalRequest } from '../session/editJournal';

export interface ReplayTarget {
  sessionId: string;
  // The revision the new session opened at: the file as the journal's base had it.
  revisionId: string;
}

export interface ReplayOutcome {
  // For every state the replay reached, its old revision id and its new one.
  revisions: Map<string, string>;
  // The answer of the last edit made again; none when none was.
  reached: CommitReply | null;
  // How many of the journal's edits were made again.
  replayed: number;
  // The edit that could not be made again (its index in the journal) and why; none when all were.
  failed: { index: number; error: unknown } | null;
  // An answer was dropped: the document moved on (the engine was replaced once more, or the tab
  // closed), and nothing of this replay counts any more.
  abandoned: boolean;
}

// The new ids of a preview's answer under the keys the old answer gave the commit; an answer
// without one of them does not fit (the call rejects as any answer its reader refuses).
function readNewIds(keys: readonly string[]): ReplyReader<Record<string, string>> {
  return (reply) => {
    const r = readRecord(reply);
    const ids: Record<string, string> = {};
    for (const key of keys) {
      const id = readId(r?.[key]);
      if (id === null) return undefined;
      ids[key] = id;
    }
    return ids;
  };
}

// An argument names an id by its key: "sessionId", "previewId", "expectedRevision",
// "revision", "pageIds"... Texts under other keys (a text typed, a name) are the user's, and stay
// as they are whatever they read.
function namesIds(key: string): boolean {
  return key === 'revision' || /(Id|Ids|Revision|Token|_id|_ids|_revision)$/.test(key);
}

function swapIds(value: unknown, swap: ReadonlyMap<string, string>, ids: boolean): unknown {
  if (typeof value === 'string') return ids ? (swap.get(value) ?? value) : value;
  if (Array.isArray(value)) return value.map((v) => swapIds(v, swap, ids));
  if (typeof value === 'object' && value !== null) {
    return Object.fromEntries(
      Object.entries(value).map(([k, v]) => [k, swapIds(v, swap, ids || namesIds(k))]),
    );
  }
  return value;
}

export function rewrittenArgs(
  request: JournalRequest,
  swap: ReadonlyMap<string, string>,
): Record<string, unknown> {
  return swapIds(request.args, swap, false) as Record<string, unknown>;
}

export interface ReplayHooks {
  call: DocumentCaller;
  // An edit was made again: the document stands at its new revision now.
  onCommitted: (reply: CommitReply, done: number) => void;
}

export async function replayJournal(
  journal: EditJournal,
  target: ReplayTarget,
  hooks: ReplayHooks,
): Promise<ReplayOutcome> {
  const revisions = new Map([[journal.base, target.revisionId]]);
  const outcome: ReplayOutcome = {
    revisions,
    reached: null,
    replayed: 0,
    failed: null,
    abandoned: false,
  };
  let current = target.revisionId;
  for (const [index, entry] of journal.entries.entries()) {
    if (!revisions.has(entry.madeOn)) revisions.set(entry.madeOn, current);
    const swap = new Map([[journal.sessionId, target.sessionId], ...revisions]);
    try {
      if (entry.preview) {
        const { request, ids } = entry.preview;
        const read = readNewIds(Object.keys(ids));
        const made = await hooks.call(request.command, read, rewrittenArgs(request, swap));
        if (made === undefined) return { ...outcome, abandoned: true };
        for (const [key, oldId] of Object.entries(ids)) swap.set(oldId, made[key] ?? oldId);
      }
      const args = rewrittenArgs(entry.commit, swap);
      const reply = await hooks.call(entry.commit.command, readCommitReply, args);
      if (reply === undefined) return { ...outcome, abandoned: true };
      current = reply.artifactRevisionId;
      revisions.set(entry.made, current);
      outcome.reached = reply;
      outcome.replayed = index + 1;
      hooks.onCommitted(reply, index + 1);
    } catch (error) {
      outcome.failed = { index, error };
      break;
    }
  }
  return outcome;
}
