import { describe, expect, it } from 'vitest';
import { readOutline, type OutlineSource, type RawOutlineItem } from './outlineTree';

const ref = (num: number) => ({ num, gen: 0 });

function source(items: RawOutlineItem[] | null): OutlineSource {
  const named: Record<string, unknown[]> = { chapter2: [ref(20), { name: 'Fit' }] };
  return {
    getOutline: () => Promise.resolve(items),
    getDestination: (id) => Promise.resolve(named[id] ?? null),
    getPageIndex: ({ num }) =>
      num >= 10 && num < 40 ? Promise.resolve(num / 10 - 1) : Promise.reject(new Error('no page')),
  };
}

describe('outline', () => {
  it('leads each bookmark to its page, by reference, by name or by index', async () => {
    const entries = await readOutline(
      source([
        {
          title: 'One',
          dest: [ref(10), { name: 'XYZ' }],
          items: [{ title: 'One.a', dest: [2, { name: 'Fit' }], items: [] }],
        },
        { title: 'Two', dest: 'chapter2', items: [] },
        { title: '  ', dest: 'missing', items: [] },
        { title: 'Broken', dest: [ref(99)], items: [] },
      ]),
    );
    expect(entries).toEqual([
      {
        key: '0',
        title: 'One',
        pageIndex: 0,
        children: [{ key: '0.0', title: 'One.a', pageIndex: 2, children: [] }],
      },
      { key: '1', title: 'Two', pageIndex: 1, children: [] },
      { key: '2', title: '（无标题）', pageIndex: null, children: [] },
      { key: '3', title: 'Broken', pageIndex: null, children: [] },
    ]);
  });

  it('has no entries without an outline, and stops at a depth no real outline has', async () => {
    expect(await readOutline(source(null))).toEqual([]);
    const deep: RawOutlineItem = { title: 'loop', dest: null, items: [] };
    deep.items.push(deep);
    const entries = await readOutline(source([deep]));
    let depth = 0;
    for (let e = entries[0]; e; e = e.children[0]) depth += 1;
    expect(depth).toBe(32);
  });
});
