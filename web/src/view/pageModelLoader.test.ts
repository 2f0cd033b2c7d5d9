import { describe, expect, it } from 'vitest';

import { CommandError } from '../bridge/bridge';
import { errorCode } from '../errors/errorCode';
import { readPageModel, readPageModels, type PageModel } from './pageModel';
import { createPageModelLoader, kPagesPerBatch, kRetryDelaysMs } from './pageModelLoader';

function pageReply(revision: string, unitId: string) {
  return {
    revision,
    page: {
      width: 595,
      height: 842,
      rotation: 0,
      observed_text_spans: [],
      editable_images: [],
      editable_text_units: [
        {
          unit_id: unitId,
          text: 'Hello',
          bbox: { x0: 72, y0: 90, x1: 140, y1: 104 },
          origin: [72, 102],
          direction: [1, 0],
          font_name: 'Helvetica',
          font_size: 12,
          color: 0,
          capabilities: [{ operation: 'update', mode: 'native' }],
        },
        { unit_id: 'no-box', text: 'x', font_size: 12 },
      ],
    },
  };
}

// The editor_pages reply of these page replies, as the shell sends a batch.
function batchReply(...pages: [number, ReturnType<typeof pageReply>][]) {
  return {
    revision: pages[0]?.[1].revision ?? 'r',
    pages: pages.map(([index, reply]) => ({ pageNumber: index, page: reply.page })),
  };
}

// A loader whose batch reads wait until the test answers them.
function loaderFixture() {
  const pending: {
    session: string;
    pages: number[];
    answer: (reply: unknown) => void;
    fail: (e: unknown) => void;
  }[] = [];
  let changes = 0;
  // The retries waiting, run by the test as if their time had come.
  const waiting: { run: () => void; ms: number }[] = [];
  const loader = createPageModelLoader({
    later: (run, ms) => waiting.push({ run, ms }),
    fetch: (session, pages) =>
      new Promise<Map<number, PageModel>>((resolve, fail) => {
        const answer = (reply: unknown) => {
          const models = readPageModels(reply);
          if (models) resolve(models);
          else fail(new Error('editor_pages_response_invalid'));
        };
        pending.push({ session, pages, answer, fail });
      }),
    onChange: () => {
      changes += 1;
    },
  });
  return { loader, pending, waiting, changes: () => changes };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('page model loader', () => {
  it('asks once per page, the pages wanted together in one batch', async () => {
    const { loader, pending } = loaderFixture();
    loader.want([0]); // nothing is asked before a document is shown
    expect(pending).toEqual([]);
    loader.reset('s1|r1|', 's1');
    loader.want([0, 1, 1]);
    loader.want([1, 0, 2]);
    expect(pending.map((p) => [p.session, p.pages])).toEqual([
      ['s1', [0, 1]],
      ['s1', [2]],
    ]);
    // A batch that leaves a page out fails that page alone; a failed batch fails each of its.
    pending[0]!.answer(batchReply([0, pageReply('r1', 'u1')]));
    pending[1]!.fail(new Error('editor_page_out_of_range:field=pages'));
    await settle();
    expect(loader.get(0)?.units.map((u) => u.unit_id)).toEqual(['u1']);
    expect(loader.get(1)).toBeNull();
    expect(String(loader.errorOf(1))).toContain('editor_pages_response_invalid');
    expect(String(loader.errorOf(2))).toContain('editor_page_out_of_range');
  });

  it('splits a long run of pages into batches the shell takes', () => {
    const { loader, pending } = loaderFixture();
    loader.reset('s1|r1|', 's1');
    loader.want(Array.from({ length: kPagesPerBatch + 3 }, (_, i) => i));
    expect(pending.map((p) => p.pages.length)).toEqual([kPagesPerBatch, 3]);
  });

  it('drops answers that arrive after the revision or the preview changed', async () => {
    const { loader, pending } = loaderFixture();
    loader.reset('s1|r1|', 's1');
    loader.want([0]);
    loader.reset('s1|r2|', 's1');
    loader.want([0]);
    pending[1]!.answer(batchReply([0, pageReply('r2', 'new')]));
    pending[0]!.answer(batchReply([0, pageReply('r1', 'old')])); // late, for the old revision
    await settle();
    expect(loader.get(0)?.units[0]?.unit_id).toBe('new');

    loader.reset('s1|r2|p1', 's1');
    expect(loader.get(0)).toBeNull();
    loader.want([0]);
    expect(pending).toHaveLength(3);
  });
});

describe('page model loader after a failed read', () => {
  it('asks again, waiting longer each time, until the pages are read', async () => {
    const { loader, pending, waiting } = loaderFixture();
    loader.reset('s1|r1|', 's1');
    loader.want([0, 1]);
    for (let attempt = 0; attempt < kRetryDelaysMs.length; attempt += 1) {
      pending[attempt]!.fail(new Error('sidecar_deadline_exceeded'));
      await settle();
      expect(waiting.map((w) => w.ms)).toEqual(kRetryDelaysMs.slice(0, attempt + 1));
      waiting[attempt]!.run();
      expect(pending[attempt + 1]?.pages).toEqual([0, 1]);
    }
    pending[kRetryDelaysMs.length]!.answer(
      batchReply([0, pageReply('r1', 'u0')], [1, pageReply('r1', 'u1')]),
    );
    await settle();
    expect(loader.get(1)?.units[0]?.unit_id).toBe('u1');
    expect(loader.errorOf(1)).toBeNull();
  });

  it('keeps the error after the last wait, and asks nothing for a state left meanwhile', async () => {
    const { loader, pending, waiting } = loaderFixture();
    loader.reset('s1|r1|', 's1');
    loader.want([0]);
    for (let attempt = 0; attempt <= kRetryDelaysMs.length; attempt += 1) {
      pending[attempt]!.fail(new Error('sidecar_unavailable'));
      await settle();
      waiting[attempt]?.run();
    }
    expect(pending).toHaveLength(kRetryDelaysMs.length + 1);
    expect(String(loader.errorOf(0))).toContain('sidecar_unavailable');

    loader.reset('s1|r2|', 's1');
    loader.want([0]);
    pending.at(-1)!.fail(new Error('sidecar_unavailable'));
    await settle();
    loader.reset('s1|r3|', 's1');
    waiting.at(-1)!.run();
    expect(pending).toHaveLength(kRetryDelaysMs.length + 2);
  });
});

describe('page model loader after an answer too large for the channel', () => {
  it('asks again at once in halves, and leaves a single page that is too large alone', async () => {
    const { loader, pending, waiting } = loaderFixture();
    loader.reset('s1|r1|', 's1');
    loader.want([0, 1, 2]);
    pending[0]!.fail(
      new CommandError('editor_pages', 'editor_reply_too_large:detail_limit_bytes=4194304'),
    );
    await settle();
    expect(pending.slice(1).map((p) => p.pages)).toEqual([[0, 1], [2]]);
    expect(loader.errorOf(0)).toBeNull();
    pending[1]!.fail(
      new CommandError('editor_pages', 'sidecar_reply_too_large:detail_limit_bytes=4194304'),
    );
    pending[2]!.answer(batchReply([2, pageReply('r1', 'u2')]));
    await settle();
    expect(pending.slice(3).map((p) => p.pages)).toEqual([[0], [1]]);
    pending[3]!.fail(new CommandError('editor_pages', 'editor_reply_too_large'));
    pending[4]!.answer(batchReply([1, pageReply('r1', 'u1')]));
    await settle();
    expect(loader.get(1)?.units[0]?.unit_id).toBe('u1');
    expect(loader.get(2)?.units[0]?.unit_id).toBe('u2');
    expect(errorCode(loader.errorOf(0))).toBe('editor_reply_too_large');
    expect(waiting).toEqual([]);
    expect(pending).toHaveLength(5);
  });
});

describe('page model reader', () => {
  it('keeps the units it can place, whether their list arrives bare or wrapped', () => {
    const reply = pageReply('r1', 'u1');
    expect(readPageModel(reply)?.units.map((u) => u.unit_id)).toEqual(['u1']);
    const units = reply.page.editable_text_units;
    const wrapped = { ...reply, page: { ...reply.page, editable_text_units: { items: units } } };
    expect(readPageModel(wrapped)).toEqual(readPageModel(reply));
  });

  it('reads a batch by page index and refuses it whole when one page does not fit', () => {
    const batch = batchReply([3, pageReply('r1', 'u3')], [0, pageReply('r1', 'u0')]);
    const models = readPageModels(batch);
    expect([...(models?.keys() ?? [])]).toEqual([3, 0]);
    expect(models?.get(3)?.units[0]?.unit_id).toBe('u3');
    expect(models?.get(3)?.revision).toBe('r1');
    const broken = { ...batch, pages: [...batch.pages, { pageNumber: 1, page: { width: 0 } }] };
    expect(readPageModels(broken)).toBeUndefined();
    expect(
      readPageModels({ revision: 'r1', pages: [{ page: batch.pages[0]?.page }] }),
    ).toBeUndefined();
  });

  it.each([
    ['a page without a size', { revision: 'r', page: { width: 0, height: 842 } }],
    ['a reply without a page', { revision: 'r' }],
    ['no record at all', 'nonsense'],
  ])('refuses %s', (_name, reply) => {
    expect(readPageModel(reply)).toBeUndefined();
  });
});
