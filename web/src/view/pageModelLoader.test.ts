import { describe, expect, it } from 'vitest';

import { readPageModel, type PageModel } from './pageModel';
import { createPageModelLoader } from './pageModelLoader';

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

// A loader whose page reads wait until the test answers them.
function loaderFixture() {
  const pending: {
    session: string;
    page: number;
    answer: (reply: unknown) => void;
    fail: (e: unknown) => void;
  }[] = [];
  let changes = 0;
  const loader = createPageModelLoader({
    fetch: (session, page) =>
      new Promise<PageModel>((resolve, fail) => {
        const answer = (reply: unknown) => {
          const model = readPageModel(reply);
          if (model) resolve(model);
          else fail(new Error('editor_page_response_invalid'));
        };
        pending.push({ session, page, answer, fail });
      }),
    onChange: () => {
      changes += 1;
    },
  });
  return { loader, pending, changes: () => changes };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('page model loader', () => {
  it('asks once per page and keeps the units it can place', async () => {
    const { loader, pending } = loaderFixture();
    loader.want([0]); // nothing is asked before a document is shown
    expect(pending).toEqual([]);
    loader.reset('s1|r1|', 's1');
    loader.want([0, 1]);
    loader.want([1, 0]);
    expect(pending.map((p) => [p.session, p.page])).toEqual([
      ['s1', 0],
      ['s1', 1],
    ]);
    pending[0]!.answer(pageReply('r1', 'u1'));
    pending[1]!.fail(new Error('editor_page_out_of_range:field=page'));
    await settle();
    expect(loader.get(0)?.units.map((u) => u.unit_id)).toEqual(['u1']);
    expect(loader.get(1)).toBeNull();
    expect(String(loader.errorOf(1))).toContain('editor_page_out_of_range');
  });

  it('drops answers that arrive after the revision or the preview changed', async () => {
    const { loader, pending } = loaderFixture();
    loader.reset('s1|r1|', 's1');
    loader.want([0]);
    loader.reset('s1|r2|', 's1');
    loader.want([0]);
    pending[1]!.answer(pageReply('r2', 'new'));
    pending[0]!.answer(pageReply('r1', 'old')); // the late answer for the old revision
    await settle();
    expect(loader.get(0)?.units[0]?.unit_id).toBe('new');

    loader.reset('s1|r2|p1', 's1');
    expect(loader.get(0)).toBeNull();
    loader.want([0]);
    expect(pending).toHaveLength(3);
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

  it.each([
    ['a page without a size', { revision: 'r', page: { width: 0, height: 842 } }],
    ['a reply without a page', { revision: 'r' }],
    ['no record at all', 'nonsense'],
  ])('refuses %s', (_name, reply) => {
    expect(readPageModel(reply)).toBeUndefined();
  });
});
