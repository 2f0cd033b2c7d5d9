import { describe, expect, it, vi } from 'vitest';
import { CommandError, createBridge, type BridgeChannel, type FetchBytes } from './bridge';
import { readNull, readRecord, type ReplyReader } from './replyReader';

const asIs: ReplyReader<unknown> = (reply) => reply;

interface BridgeRig {
  posted: unknown[];
  hook: Record<string, unknown>;
  fetched: string[];
}

// The shell's reply `envelope` as WebKit hands it to the page: the post rejects with its JSON text.
const answered = (envelope: unknown) => Promise.reject(new Error(JSON.stringify(envelope)));

// A bridge whose channel answers with `reply(message)` and whose byte fetch answers `body`.
function bridgeRig(
  reply: (message: unknown) => unknown,
  body: { ok?: boolean; bytes?: number; fail?: boolean } = {},
) {
  const rig: BridgeRig = { posted: [], hook: {}, fetched: [] };
  const channel: BridgeChannel = {
    postMessage(message) {
      rig.posted.push(message);
      return reply(message);
    },
  };
  const fetchFn: FetchBytes = async (url) => {
    rig.fetched.push(url);
    if (body.fail) throw new TypeError('Load failed');
    return {
      ok: body.ok ?? true,
      status: body.ok === false ? 404 : 200,
      arrayBuffer: async () => new ArrayBuffer(body.bytes ?? 0),
    };
  };
  return { rig, bridge: createBridge(channel, fetchFn, rig.hook) };
}

function nested(depth: number): unknown {
  let value: unknown = {};
  for (let i = 1; i < depth; i += 1) value = { a: value };
  return value;
}

async function failure(promise: Promise<unknown>): Promise<CommandError> {
  const error = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(CommandError);
  return error as CommandError;
}

describe('bridge calls', () => {
  it('posts the envelope and resolves with the JSON answer, null included', async () => {
    const { rig, bridge } = bridgeRig(() => answered({ json: null }));
    await expect(bridge.invoke('dialog:open', asIs, { multiple: true })).resolves.toBeNull();
    await expect(bridge.invoke('editor_undo', readNull)).resolves.toBeNull();
    expect(rig.posted).toEqual([
      { command: 'dialog:open', payload: { multiple: true } },
      { command: 'editor_undo', payload: {} },
    ]);
  });

  it('reads a reply resolved as a value as well', async () => {
    const { bridge } = bridgeRig(() => Promise.resolve({ json: 'as a value' }));
    await expect(bridge.invoke('x', asIs)).resolves.toBe('as a value');
  });

  it('rejects with the shell error text as the code', async () => {
    const { bridge } = bridgeRig(() => answered({ error: 'editor_stale_revision: r1' }));
    const error = await failure(bridge.invoke('editor_text_commit', asIs, { a: 1 }));
    expect(error.code).toBe('editor_stale_revision: r1');
    expect(error.command).toBe('editor_text_commit');
  });

  it.each([
    ['a reply of unknown shape', () => answered({ answer: 1 }), 'bridge_reply_invalid'],
    ['no reply at all', () => Promise.resolve(undefined), 'bridge_reply_invalid'],
    [
      'bytes with a bad length',
      () => answered({ bytes: { ticket: 't', length: -1 } }),
      'bridge_reply_invalid',
    ],
    [
      'a bytes answer to a JSON call',
      () => answered({ bytes: { ticket: 't', length: 0 } }),
      'bridge_reply_invalid',
    ],
    ['a rejected post', () => Promise.reject(new Error('gone')), 'bridge_post_failed: gone'],
    [
      'a rejection whose text only looks like a reply',
      () => Promise.reject(new Error('{"json": ')),
      'bridge_post_failed: {"json": ',
    ],
    ['a rejection with a JSON list', () => Promise.reject(new Error('[1]')), 'bridge_post_failed'],
    [
      'a post that throws',
      () => {
        throw new Error('DataCloneError');
      },
      'bridge_post_failed: DataCloneError',
    ],
  ])('rejects on %s', async (_name, reply, code) => {
    const { bridge } = bridgeRig(reply);
    expect((await failure(bridge.invoke('x', asIs))).code.startsWith(code)).toBe(true);
  });

  it('rejects when there is no channel', async () => {
    const bridge = createBridge(null, async () => Promise.reject(new Error()), {});
    expect((await failure(bridge.invoke('x', asIs))).code).toBe('bridge_unavailable');
  });
});

describe('bridge reply readers', () => {
  const named: ReplyReader<{ name: string }> = (reply) => {
    const name = readRecord(reply)?.name;
    return typeof name === 'string' ? { name } : undefined;
  };

  it('resolves with what the reader read', async () => {
    const { bridge } = bridgeRig(() => answered({ json: { name: 'n', extra: 1 } }));
    await expect(bridge.invoke('editor_sources', named)).resolves.toEqual({ name: 'n' });
  });

  it.each([
    ['editor_sources', 'source_inventory_response_invalid'],
    ['editor_unknown_unicode_inspect', 'unknown_unicode_response_invalid'],
    ['document_open_inbox', 'document_open_inbox_response_invalid'],
    ['dialog:save', 'dialog_save_response_invalid'],
  ])('rejects an answer to %s that does not fit with %s', async (command, code) => {
    const { bridge } = bridgeRig(() => answered({ json: { name: 7 } }));
    const error = await failure(bridge.invoke(command, named));
    expect(error.code).toBe(code);
    expect(error.command).toBe(command);
  });

  it('refuses anything but null where null is the answer', async () => {
    const { bridge } = bridgeRig(() => answered({ json: {} }));
    expect((await failure(bridge.invoke('document_open_ack', readNull))).code).toBe(
      'document_open_ack_response_invalid',
    );
  });
});

describe('bridge argument refusal', () => {
  const cycle: Record<string, unknown> = { name: 'c' };
  cycle.self = { back: cycle };
  const shared = { v: 1 };

  it.each([
    ['a function', { cb: () => 1 }, 'args.cb is a function'],
    ['a symbol', { list: [1, Symbol('s')] }, 'args.list[1] is a symbol'],
    ['a bigint', { n: 10n }, 'args.n is a bigint'],
    ['NaN', { deep: { x: Number.NaN } }, 'args.deep.x is NaN'],
    ['Infinity', { 'odd key': Infinity }, 'args["odd key"] is Infinity'],
    ['undefined in an array', { list: [undefined] }, 'args.list[0] is undefined inside an array'],
    ['a cycle', cycle, 'args.self.back refers back to itself'],
    ['a Map', { m: new Map() }, 'args.m is a Map'],
    ['nesting of 127', nested(127), 'nests deeper than 126'],
  ])('refuses %s without posting', async (_name, args, text) => {
    const { rig, bridge } = bridgeRig(() => answered({ json: 1 }));
    const error = await failure(
      bridge.invoke('editor_search', asIs, args as Record<string, unknown>),
    );
    expect(error.code.startsWith('invalid bridge message: ')).toBe(true);
    expect(error.code).toContain(text);
    expect(rig.posted).toEqual([]);
  });

  it('passes nesting of 126, repeated values and undefined members', async () => {
    const { rig, bridge } = bridgeRig(() => answered({ json: 'ok' }));
    await expect(bridge.invoke('x', asIs, nested(126) as Record<string, unknown>)).resolves.toBe(
      'ok',
    );
    const repeated = { a: shared, b: [shared, shared], c: undefined };
    await expect(bridge.invoke('x', asIs, repeated)).resolves.toBe('ok');
    expect(rig.posted).toHaveLength(2);
  });
});

describe('bridge bytes', () => {
  it('fetches the ticket and resolves with its bytes', async () => {
    const reply = () => answered({ bytes: { ticket: 'a/b', length: 5 } });
    const { rig, bridge } = bridgeRig(reply, { bytes: 5 });
    const bytes = await bridge.invokeBytes('editor_pdf_range', { offset: 0 });
    expect(bytes.byteLength).toBe(5);
    expect(rig.fetched).toEqual(['/__bridge/bytes/a%2Fb']);
  });

  it.each([
    ['a failed fetch', { fail: true }, 'bridge_bytes_failed: Load failed'],
    ['an HTTP error', { ok: false }, 'bridge_bytes_failed: HTTP 404'],
    ['a short body', { bytes: 3 }, 'bridge_bytes_failed: 3 of 5 bytes arrived'],
  ])('rejects on %s', async (_name, body, code) => {
    const { bridge } = bridgeRig(() => answered({ bytes: { ticket: 't', length: 5 } }), body);
    expect((await failure(bridge.invokeBytes('editor_pdf_range'))).code).toBe(code);
  });

  it('rejects a JSON answer to a bytes call and passes error replies through', async () => {
    const json = bridgeRig(() => answered({ json: {} })).bridge;
    expect((await failure(json.invokeBytes('x'))).code).toContain('bridge_reply_invalid');
    const failed = bridgeRig(() => answered({ error: 'editor_range_invalid' })).bridge;
    expect((await failure(failed.invokeBytes('x'))).code).toBe('editor_range_invalid');
  });
});

describe('bridge events', () => {
  it('delivers payloads by name, isolates failing handlers and stops on unlisten', () => {
    const { rig, bridge } = bridgeRig(() => answered({ json: null }));
    const hook = rig.hook.__wendleEvent as (name: unknown, payload: unknown) => void;
    const seen: unknown[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.listen('sidecar-task', () => {
      throw new Error('boom');
    });
    const stop = bridge.listen('sidecar-task', (p) => seen.push(p));
    bridge.listen('other', (p) => seen.push(['other', p]));

    hook('sidecar-task', { taskId: 't' });
    stop();
    stop();
    hook('sidecar-task', { taskId: 'u' });
    hook('unheard', 1);
    expect(seen).toEqual([{ taskId: 't' }]);
    expect(errors).toHaveBeenCalledTimes(2);
    errors.mockRestore();
  });

  it('answers the close question with the handler, letting the close through without one', () => {
    const { rig, bridge } = bridgeRig(() => answered({ json: null }));
    const ask = rig.hook.__wendleCloseRequest as () => unknown;
    expect(ask()).toBe(false);
    bridge.onCloseRequest(() => true);
    expect(ask()).toBe(true);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.onCloseRequest(() => {
      throw new Error('boom');
    });
    expect(ask()).toBe(false);
    errors.mockRestore();
    bridge.onCloseRequest(null);
    expect(ask()).toBe(false);
  });

  it('fixes the hook once', () => {
    const { rig } = bridgeRig(() => answered({ json: null }));
    expect(() => {
      rig.hook.__wendleEvent = () => {};
    }).toThrow(TypeError);
    expect(() => {
      rig.hook.__wendleCloseRequest = () => true;
    }).toThrow(TypeError);
    expect(() => createBridge(null, async () => Promise.reject(new Error()), rig.hook)).toThrow();
  });
});
