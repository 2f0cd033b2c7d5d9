import { describe, expect, it } from 'vitest';
import { createDraftStore, DRAFT_KEY_PREFIX, type TextDraft } from './draftStore';

// A Storage over a Map; `quota` bytes of values at most, like a browser's local storage.
class DraftMemoryStorage implements Storage {
  readonly items = new Map<string, string>();
  constructor(private readonly quota = Infinity) {}
  get length() {
    return this.items.size;
  }
  key(i: number) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    const used = [...this.items].reduce((n, [k, v]) => n + (k === key ? 0 : v.length), 0);
    if (used + value.length > this.quota) throw new DOMException('full', 'QuotaExceededError');
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  clear() {
    this.items.clear();
  }
}

const draft = (unitId: string, updatedAt: number, text = `text ${unitId}`): TextDraft => ({
  unitId,
  pageIndex: 0,
  text,
  updatedAt,
});

describe('draft store', () => {
  it('keeps drafts per document and revision, newest text per unit, sorted by time', () => {
    const storage = new DraftMemoryStorage();
    const store = createDraftStore(storage);
    expect(store.save('/a.pdf', 'r1', draft('u2', 20))).toBe(true);
    store.save('/a.pdf', 'r1', draft('u1', 30));
    store.save('/a.pdf', 'r1', draft('u2', 10, 'first'));
    store.save('/a.pdf', 'r2', draft('u3', 5));
    store.save('/b.pdf', 'r1', draft('u4', 5));

    expect(store.list('/a.pdf', 'r1')).toEqual([draft('u2', 10, 'first'), draft('u1', 30)]);
    expect(store.list('/a.pdf', 'r2').map((d) => d.unitId)).toEqual(['u3']);
    expect(store.list('/a.pdf', 'r3')).toEqual([]);
    // A new store over the same storage (the next launch) sees the same drafts.
    expect(createDraftStore(storage).list('/b.pdf', 'r1')).toEqual([draft('u4', 5)]);

    store.remove('/a.pdf', 'r1', 'u2');
    expect(store.list('/a.pdf', 'r1').map((d) => d.unitId)).toEqual(['u1']);
    store.remove('/a.pdf', 'r1', 'u1');
    store.clear('/a.pdf', 'r2');
    expect([...storage.items.keys()]).toHaveLength(1);
  });

  it("moves a revision's drafts to another revision, the newer draft of a unit winning", () => {
    const storage = new DraftMemoryStorage();
    const store = createDraftStore(storage);
    store.save('/a.pdf', 'old', draft('u1', 10, 'typed before'));
    store.save('/a.pdf', 'old', draft('u2', 30, 'newer here'));
    store.save('/a.pdf', 'new', draft('u2', 20, 'older there'));
    store.save('/b.pdf', 'old', draft('u9', 5));

    store.moveRevision('/a.pdf', 'old', 'new');
    expect(store.list('/a.pdf', 'old')).toEqual([]);
    expect(store.list('/a.pdf', 'new')).toEqual([
      draft('u1', 10, 'typed before'),
      draft('u2', 30, 'newer here'),
    ]);
    expect(store.list('/b.pdf', 'old')).toHaveLength(1);
  });

  it('keeps the drafts where they were when the target cannot be written', () => {
    const storage = new DraftMemoryStorage(120);
    const store = createDraftStore(storage);
    store.save('/a.pdf', 'old', draft('u1', 10, 'x'.repeat(60)));
    store.moveRevision('/a.pdf', 'old', 'new');
    expect(store.list('/a.pdf', 'old')).toHaveLength(1);
  });

  it('keeps keys with separators apart', () => {
    const store = createDraftStore(new DraftMemoryStorage());
    store.save('a:b', 'c', draft('u1', 1));
    expect(store.list('a', 'b:c')).toEqual([]);
  });

  it.each([
    ['not JSON', '{oops', []],
    ['not a list', '{"unitId":"u1"}', []],
    ['a list of junk', '[1, null, "x"]', []],
    [
      'some bad drafts',
      JSON.stringify([
        draft('u1', 1),
        { unitId: 'u2', pageIndex: -1, text: 'x', updatedAt: 1 },
        { unitId: '' },
      ]),
      [draft('u1', 1)],
    ],
  ])('drops an entry holding %s, keeping its readable drafts', (_name, stored, expected) => {
    const storage = new DraftMemoryStorage();
    const key = `${DRAFT_KEY_PREFIX}doc:rev`;
    storage.setItem(key, stored);
    const store = createDraftStore(storage);
    expect(store.list('doc', 'rev')).toEqual(expected);
    expect(storage.getItem(key)).toBe(expected.length ? JSON.stringify(expected) : null);
    // Saving over a damaged entry works.
    expect(store.save('doc', 'rev', draft('u9', 9))).toBe(true);
    const units = store.list('doc', 'rev').map((d) => d.unitId);
    expect(units).toEqual([...expected.map((d) => d.unitId), 'u9']);
  });

  it('answers false when storage is full or refuses, and keeps what it had', () => {
    const storage = new DraftMemoryStorage(200);
    const store = createDraftStore(storage);
    expect(store.save('doc', 'rev', draft('u1', 1))).toBe(true);
    expect(store.save('doc', 'rev', draft('u2', 2, 'x'.repeat(500)))).toBe(false);
    expect(store.list('doc', 'rev')).toEqual([draft('u1', 1)]);

    const refusing = new DraftMemoryStorage();
    const deny = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    refusing.getItem = deny;
    refusing.setItem = deny;
    const blocked = createDraftStore(refusing);
    expect(blocked.save('doc', 'rev', draft('u1', 1))).toBe(false);
    expect(blocked.list('doc', 'rev')).toEqual([]);
    expect(() => blocked.clear('doc', 'rev')).not.toThrow();
  });

  it('refuses a malformed draft', () => {
    const store = createDraftStore(new DraftMemoryStorage());
    expect(store.save('doc', 'rev', { ...draft('u1', 1), updatedAt: Number.NaN })).toBe(false);
    expect(store.list('doc', 'rev')).toEqual([]);
  });
});
