import { describe, expect, it } from 'vitest';
import {
  emptyInboxMemory,
  planInbox,
  releaseRequest,
  serialRunner,
  type OpenRequest,
} from './openInbox';

function inboxTestRequest(
  id: string,
  delivery = 1,
  pending = true,
  fileName = `${id}.pdf`,
  path: string | null = null,
): OpenRequest {
  return { id, fileName, path, delivery, pending };
}

describe('planInbox', () => {
  it('opens each new request once, acknowledges it and selects the last pending one', () => {
    const inbox = { requests: [inboxTestRequest('a'), inboxTestRequest('b')] };
    const plan = planInbox(inbox, emptyInboxMemory, new Set());
    expect(plan.open.map((o) => o.request.id)).toEqual(['a', 'b']);
    expect(plan.acknowledge.map((r) => r.id)).toEqual(['a', 'b']);
    expect(plan.select).toBe('b');

    // The same inbox again, now held and acknowledged: nothing to do.
    const acked = { requests: [inboxTestRequest('a', 1, false), inboxTestRequest('b', 1, false)] };
    const again = planInbox(acked, plan.memory, new Set(['a', 'b']));
    expect(again).toMatchObject({ open: [], acknowledge: [], select: null });
  });

  it('brings a held tab to the front when its document is asked for again, without a second tab', () => {
    const first = planInbox({ requests: [inboxTestRequest('a')] }, emptyInboxMemory, new Set());
    const asked = planInbox({ requests: [inboxTestRequest('a', 2)] }, first.memory, new Set(['a']));
    expect(asked.open).toEqual([]);
    expect(asked.acknowledge).toEqual([inboxTestRequest('a', 2)]);
    expect(asked.select).toBe('a');
    expect(asked.memory.delivered.a).toBe(2);
  });

  it('ignores released ids and tells the shell the recorded delivery on release', () => {
    const first = planInbox({ requests: [inboxTestRequest('a', 3)] }, emptyInboxMemory, new Set());
    const { memory, delivery } = releaseRequest(first.memory, 'a');
    expect(delivery).toBe(3);
    const later = planInbox({ requests: [inboxTestRequest('a', 4)] }, memory, new Set());
    expect(later).toMatchObject({ open: [], acknowledge: [], select: null });
    expect(releaseRequest(emptyInboxMemory, 'never-seen').delivery).toBe(0);
  });

  it('gives a renewed request to the tab waiting for that file', () => {
    const plan = planInbox(
      { requests: [inboxTestRequest('new-id', 1, true, 'report.pdf'), inboxTestRequest('other')] },
      emptyInboxMemory,
      new Set(),
      [{ tabKey: 'tab-1', fileName: 'report.pdf', path: null }],
    );
    expect(plan.open.map((o) => [o.request.id, o.tabKey])).toEqual([
      ['new-id', 'tab-1'],
      ['other', null],
    ]);
  });

  it('tells two waiting files of one name apart by their paths', () => {
    const plan = planInbox(
      {
        requests: [
          inboxTestRequest('from-b', 1, true, 'same.pdf', '/b/same.pdf'),
          inboxTestRequest('from-a', 1, true, 'same.pdf', '/a/same.pdf'),
        ],
      },
      emptyInboxMemory,
      new Set(),
      [
        { tabKey: 'tab-a', fileName: 'same.pdf', path: '/a/same.pdf' },
        { tabKey: 'tab-b', fileName: 'same.pdf', path: '/b/same.pdf' },
      ],
    );
    expect(plan.open.map((o) => [o.request.id, o.tabKey])).toEqual([
      ['from-b', 'tab-b'],
      ['from-a', 'tab-a'],
    ]);
  });
});

describe('serialRunner', () => {
  it('runs once more after a run when called during it, however often', async () => {
    let runs = 0;
    let finish: () => void = () => {};
    const run = serialRunner(
      () =>
        new Promise<void>((resolve) => {
          runs += 1;
          finish = resolve;
        }),
    );
    const done = run();
    void run();
    void run();
    expect(runs).toBe(1);
    finish();
    await Promise.resolve();
    await Promise.resolve();
    expect(runs).toBe(2);
    finish();
    await done;
    expect(runs).toBe(2);
  });
});
