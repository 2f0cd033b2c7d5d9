import { describe, expect, it } from 'vitest';
import { CommandError, type Invoke } from '../../bridge/bridge';
import { readCommitReply } from '../../documents/replies';
import { createTabCallers } from '../session/documentCallers';
import { replayJournal, rewrittenArgs } from './journalReplay';
import { unrestoredNotice } from './restartReport';

// An engine in miniature: each session holds its history of states (a state is the list of the
// edits in it) and previews made on its current revision; a commit needs the preview of the
// revision the session stands at, as the engine's do. Its ids are numbered per engine, so that a
// new engine gives other ids than the old one did. One that `renamesHistory` gives the state an
// undo or redo reaches a revision id of its own, as an engine may.
function miniEngine(
  name: string,
  refuse: (command: string) => boolean = () => false,
  { renamesHistory = false } = {},
) {
  let counter = 0;
  const next = (kind: string) => `${name}-${kind}-${++counter}`;
  const sessions = new Map<string, { states: { id: string; edits: string[] }[]; at: number }>();
  const previews = new Map<
    string,
    { sessionId: string; on: string; edits: string[]; token?: string }
  >();
  const current = (sessionId: string) => {
    const s = sessions.get(sessionId);
    if (!s) throw new CommandError('any', 'editor_session_not_found');
    return { s, state: s.states[s.at] ?? { id: '', edits: [] } };
  };
  const answer = (sessionId: string) => {
    const { s, state } = current(sessionId);
    return { artifactRevisionId: state.id, canUndo: s.at > 0, canRedo: s.at < s.states.length - 1 };
  };
  const move = (sessionId: string, edits: string[]) => {
    const { s } = current(sessionId);
    s.states = [...s.states.slice(0, s.at + 1), { id: next('rev'), edits }];
    s.at += 1;
    return answer(sessionId);
  };
  const made = (sessionId: string, edits: string[]) => {
    const { state } = current(sessionId);
    const id = next('preview');
    previews.set(id, { sessionId, on: state.id, edits: [...state.edits, ...edits] });
    return id;
  };
  const consume = (sessionId: string, id: unknown, token?: unknown) => {
    const p = previews.get(String(id));
    if (p?.sessionId !== sessionId) throw new CommandError('commit', 'editor_preview_not_found');
    if (p.token !== token) throw new CommandError('commit', 'watermark_confirmation_invalid');
    if (p.on !== current(sessionId).state.id)
      throw new CommandError('commit', 'editor_revision_conflict');
    previews.delete(String(id));
    return move(sessionId, p.edits);
  };

  function handle(command: string, args: Record<string, unknown>): unknown {
    const sessionId = String(args.sessionId);
    const request = (args.request ?? {}) as Record<string, unknown>;
    if (refuse(command)) throw new CommandError(command, 'editor_request_invalid');
    switch (command) {
      case 'editor_text_preview': {
        const ops = request.operations as { text: string }[];
        return {
          previewId: made(
            sessionId,
            ops.map((o) => `text ${o.text}`),
          ),
        };
      }
      case 'editor_page_preview':
        return { previewId: made(sessionId, [`rotate ${JSON.stringify(request.pages)}`]) };
      case 'editor_text_commit':
      case 'editor_page_commit':
        return consume(sessionId, request.previewId);
      case 'editor_source_delete_prepare':
        if (args.revision !== current(sessionId).state.id)
          throw new CommandError(command, 'editor_revision_conflict');
        return { confirmationId: made(sessionId, [`delete ${String(args.sourceId)}`]) };
      case 'editor_source_delete_commit':
        return consume(sessionId, args.confirmationId);
      // A removal is confirmed by the token its preparation gave, with the candidate's id.
      case 'editor_watermark_command': {
        if (request.action === 'commit')
          return consume(sessionId, request.previewId, request.confirmationToken);
        const previewId = made(sessionId, [`remove ${JSON.stringify(request.targets)}`]);
        const token = next('token');
        const prepared = previews.get(previewId);
        if (prepared) prepared.token = token;
        return { previewId, confirmationToken: token, verificationStatus: 'pass' };
      }
      case 'editor_page_history': {
        const { s } = current(sessionId);
        const to = s.at + (request.action === 'undo' ? -1 : 1);
        if (to < 0 || to >= s.states.length)
          throw new CommandError(command, 'editor_history_unavailable');
        s.at = to;
        const reached = s.states[to];
        if (renamesHistory && reached) s.states[to] = { ...reached, id: next('rev') };
        return answer(sessionId);
      }
      default:
        throw new CommandError(command, 'unknown command');
    }
  }

  const invoke: Invoke = async (command, read, args = {}) => {
    await Promise.resolve();
    const answer = read(handle(command, args));
    if (answer === undefined) throw new CommandError(command, `${command}_response_invalid`);
    return answer;
  };
  return {
    invoke,
    open(): { sessionId: string; revisionId: string } {
      const sessionId = next('session');
      const revisionId = next('rev');
      sessions.set(sessionId, { states: [{ id: revisionId, edits: [] }], at: 0 });
      return { sessionId, revisionId };
    },
    edits: (sessionId: string) => current(sessionId).state.edits,
  };
}

// A tab's caller on `engine`'s new session, as the workspace sets it up.
function tabOn(engine: ReturnType<typeof miniEngine>) {
  const tab = createTabCallers(engine.invoke).get('tab');
  const session = engine.open();
  tab.gate.set(session.sessionId, session.revisionId);
  tab.journal.begin(session.sessionId, session.revisionId, 1000);
  let revisionId = session.revisionId;
  const commit = async (command: string, args: Record<string, unknown>) => {
    const reply = await tab.call(command, readCommitReply, {
      sessionId: session.sessionId,
      ...args,
    });
    if (reply) {
      revisionId = reply.artifactRevisionId;
      tab.gate.set(session.sessionId, revisionId);
    }
  };
  const asIs = (reply: unknown) => reply as Record<string, string>;
  const user = {
    async edit(text: string) {
      const made = await tab.call('editor_text_preview', asIs, {
        sessionId: session.sessionId,
        request: { operations: [{ operation: 'update', targetUnitId: 'u', text }] },
      });
      await commit('editor_text_commit', { request: { previewId: made?.previewId } });
    },
    async rotate(pages: number[]) {
      const made = await tab.call('editor_page_preview', asIs, {
        sessionId: session.sessionId,
        request: { operation: 'rotate', pages, degrees: 90 },
      });
      await commit('editor_page_commit', { request: { previewId: made?.previewId } });
    },
    async deleteSource(sourceId: string) {
      const prepared = await tab.call('editor_source_delete_prepare', asIs, {
        sessionId: session.sessionId,
        page: 0,
        sourceId,
        revision: revisionId,
      });
      await commit('editor_source_delete_commit', {
        confirmationId: prepared?.confirmationId,
        confirmed: true,
      });
    },
    async removeWatermark(targets: string[]) {
      const prepared = await tab.call('editor_watermark_command', asIs, {
        sessionId: session.sessionId,
        request: { action: 'prepare-removal', targets },
      });
      await commit('editor_watermark_command', {
        request: {
          action: 'commit',
          previewId: prepared?.previewId,
          confirmationToken: prepared?.confirmationToken,
        },
      });
    },
    history: (action: 'undo' | 'redo') => commit('editor_page_history', { request: { action } }),
  };
  return { tab, session, user };
}

async function replayOn(
  engine: ReturnType<typeof miniEngine>,
  journal: Parameters<typeof replayJournal>[0],
) {
  const { tab, session } = tabOn(engine);
  const reached: string[] = [];
  const outcome = await replayJournal(journal, session, {
    call: tab.call,
    onCommitted: (reply) => {
      reached.push(reply.artifactRevisionId);
      tab.gate.set(session.sessionId, reply.artifactRevisionId);
    },
  });
  return { outcome, session, reached, journal: tab.journal.current() };
}

describe('making a journal of edits again on a new engine', () => {
  it('brings the document to the same state, each edit on the ids of the new session', async () => {
    const old = miniEngine('old');
    const { tab, session, user } = tabOn(old);
    await user.edit('Hello');
    await user.rotate([1]);
    await user.edit('dropped');
    await user.history('undo');
    await user.deleteSource('src-7');
    await user.history('undo');
    await user.history('redo');
    await user.edit('Goodbye');
    const before = old.edits(session.sessionId);
    expect(before).toEqual(['text Hello', 'rotate [1]', 'delete src-7', 'text Goodbye']);

    const fresh = miniEngine('new');
    const journal = tab.journal.current();
    if (!journal) throw new Error('no journal');
    const replayed = await replayOn(fresh, journal);
    expect(replayed.outcome.failed).toBeNull();
    expect(replayed.outcome.replayed).toBe(4);
    expect(fresh.edits(replayed.session.sessionId)).toEqual(before);
    // Every state the old session had maps to the new session's, the last to where it stands.
    expect(replayed.outcome.revisions.get(journal.base)).toBe(replayed.session.revisionId);
    expect(replayed.outcome.revisions.get(journal.entries.at(-1)?.made ?? '')).toBe(
      replayed.reached.at(-1),
    );
    // The new session's own journal is those edits again, ready for another restart.
    expect(replayed.journal?.entries.map((e) => e.commit.command)).toEqual(
      journal.entries.map((e) => e.commit.command),
    );
    expect(replayed.journal?.sessionId).toBe(replayed.session.sessionId);
  });

  it('stops at the first edit the new engine refuses, and names it and those after it', async () => {
    const old = miniEngine('old');
    const { tab, user } = tabOn(old);
    await user.edit('Hello');
    await user.rotate([2, 3]);
    await user.edit('Goodbye');
    const journal = tab.journal.current();
    if (!journal) throw new Error('no journal');

    const refusing = miniEngine('new', (command) => command === 'editor_page_preview');
    const { outcome, session } = await replayOn(refusing, journal);
    expect(outcome.replayed).toBe(1);
    expect(outcome.failed?.index).toBe(1);
    expect(refusing.edits(session.sessionId)).toEqual(['text Hello']);
    expect(unrestoredNotice(journal.entries, 1, outcome.failed?.error)).toBe(
      '引擎重启后，以下修改未能恢复：旋转 2 页、文字修改“Goodbye”（请求参数有误，操作未执行）。',
    );
  });

  it('confirms a watermark removal again with the token the new engine gave', async () => {
    const old = miniEngine('old');
    const { tab, user } = tabOn(old);
    await user.edit('Hello');
    await user.removeWatermark(['mark-1', 'mark-2']);
    const journal = tab.journal.current();
    if (!journal) throw new Error('no journal');
    // The commit names the candidate and its token: both are the preparation's, to be asked anew.
    expect(Object.keys(journal.entries.at(-1)?.preview?.ids ?? {}).sort()).toEqual([
      'confirmationToken',
      'previewId',
    ]);

    const fresh = miniEngine('new');
    const { outcome, session } = await replayOn(fresh, journal);
    expect(outcome.failed).toBeNull();
    expect(fresh.edits(session.sessionId)).toEqual(['text Hello', 'remove ["mark-1","mark-2"]']);
  });

  it('makes an edit again on the state an undo reached, under the name the engine gave it', async () => {
    const old = miniEngine('old', () => false, { renamesHistory: true });
    const { tab, session, user } = tabOn(old);
    await user.edit('Hello');
    await user.rotate([1]);
    await user.history('undo');
    // The source is deleted on the revision the undo named anew, which its request names.
    await user.deleteSource('src-3');
    expect(old.edits(session.sessionId)).toEqual(['text Hello', 'delete src-3']);
    const journal = tab.journal.current();
    if (!journal) throw new Error('no journal');

    for (const renamesHistory of [false, true]) {
      const fresh = miniEngine('new', () => false, { renamesHistory });
      const replayed = await replayOn(fresh, journal);
      expect(replayed.outcome.failed).toBeNull();
      expect(fresh.edits(replayed.session.sessionId)).toEqual(['text Hello', 'delete src-3']);
    }
  });

  it('leaves what the user typed alone however it reads, and swaps ids only', () => {
    const swap = new Map([
      ['s-old', 's-new'],
      ['r-old', 'r-new'],
    ]);
    const request = {
      command: 'editor_text_preview',
      args: {
        sessionId: 's-old',
        request: {
          expectedRevision: 'r-old',
          operations: [
            {
              operation: 'edit_annotation',
              expectedRevision: 'r-old',
              annotation: { contents: 'r-old' },
            },
            { operation: 'update', text: 's-old', pageIds: ['r-old'] },
          ],
        },
      },
    };
    expect(rewrittenArgs(request, swap)).toEqual({
      sessionId: 's-new',
      request: {
        expectedRevision: 'r-new',
        operations: [
          {
            operation: 'edit_annotation',
            expectedRevision: 'r-new',
            annotation: { contents: 'r-old' },
          },
          { operation: 'update', text: 's-old', pageIds: ['r-new'] },
        ],
      },
    });
  });

  it('gives up at once when an answer is dropped because the document moved on', async () => {
    const old = miniEngine('old');
    const { tab, user } = tabOn(old);
    await user.edit('Hello');
    const journal = tab.journal.current();
    if (!journal) throw new Error('no journal');
    const fresh = miniEngine('new');
    const { tab: next, session } = tabOn(fresh);
    const outcome = await replayJournal(journal, session, {
      call: (command, read, args) => {
        const answer = next.call(command, read, args);
        // Another restart: the tab's document is another session's by the time this answers.
        next.gate.set('another', 'r');
        return answer;
      },
      onCommitted: () => undefined,
    });
    expect(outcome).toMatchObject({ abandoned: true, replayed: 0, failed: null });
  });
});
