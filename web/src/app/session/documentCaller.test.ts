import { describe, expect, it } from 'vitest';
import type { Invoke } from '../../bridge/bridge';
import type { ReplyReader } from '../../bridge/replyReader';
import { createRevisionGate } from '../../documents/revisionGate';
import { createDocumentCaller } from './documentCaller';

// A bridge whose answers the test releases one at a time, read by the reader the call gave.
function callerTestBridge() {
  const waiting: { resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = [];
  const invoke: Invoke = (_command, read) =>
    new Promise((resolve, reject) => {
      waiting.push({
        resolve: (v) => {
          const answer = read(v);
          if (answer === undefined) reject(new Error('response_invalid'));
          else resolve(answer);
        },
        reject,
      });
    });
  return { invoke, waiting };
}

const asIs: ReplyReader<unknown> = (reply) => reply;

describe('createDocumentCaller', () => {
  it('passes answers and errors on while the document stays at its revision', async () => {
    const gate = createRevisionGate();
    gate.set('s1', 'r1');
    const bridge = callerTestBridge();
    const call = createDocumentCaller(gate, bridge.invoke);
    const answered = call('editor_page', asIs, { sessionId: 's1', page: 0 });
    const failed = call('editor_page', asIs, { sessionId: 's1', page: 1 });
    bridge.waiting[0]!.resolve({ ok: true });
    bridge.waiting[1]!.reject(new Error('editor_page_out_of_range'));
    await expect(answered).resolves.toEqual({ ok: true });
    await expect(failed).rejects.toThrow('editor_page_out_of_range');
  });

  it.each([
    ['a new revision', 's1', 'r2'],
    ['a new session', 's2', 'r1'],
  ])('drops answers and errors asked before %s', async (_name, session, revision) => {
    const gate = createRevisionGate();
    gate.set('s1', 'r1');
    const bridge = callerTestBridge();
    const call = createDocumentCaller(gate, bridge.invoke);
    const answered = call('editor_text_preview', asIs, {});
    const failed = call('editor_text_preview', asIs, {});
    gate.set(session, revision);
    bridge.waiting[0]!.resolve({ previewId: 'p' });
    bridge.waiting[1]!.reject(new Error('editor_revision_conflict'));
    await expect(answered).resolves.toBeUndefined();
    await expect(failed).resolves.toBeUndefined();
  });

  it('shows the observer every answer with the revision it was asked at, also one dropped', async () => {
    const gate = createRevisionGate();
    gate.set('s1', 'r1');
    const bridge = callerTestBridge();
    const seen: unknown[] = [];
    const call = createDocumentCaller(gate, bridge.invoke, (asked, reply) =>
      seen.push([asked, reply]),
    );
    const committed = call('editor_text_commit', asIs, { sessionId: 's1' });
    const failed = call('editor_text_commit', asIs, { sessionId: 's1' });
    // A commit that went through although the document moved on meanwhile still happened.
    gate.set('s1', 'r9');
    bridge.waiting[0]!.resolve({ artifactRevisionId: 'r2' });
    bridge.waiting[1]!.reject(new Error('editor_revision_conflict'));
    await expect(committed).resolves.toBeUndefined();
    await expect(failed).resolves.toBeUndefined();
    expect(seen).toEqual([
      [
        { command: 'editor_text_commit', args: { sessionId: 's1' }, revisionId: 'r1' },
        { artifactRevisionId: 'r2' },
      ],
    ]);
  });
});
