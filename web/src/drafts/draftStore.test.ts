import { describe, expect, it } from 'vitest';
import type { Draft, TextDraft } from './draftKinds';
import {
  createDraftStore,
  DRAFT_KEY_PREFIX,
  TEXT_DRAFT_KEY_PREFIX,
  type DraftsMoved,
} from './draftStore';
import { MemoryStorage } from './memoryStorage';

const quiet = { onMoved: () => undefined };

const draft = (unitId: string, updatedAt: number, text = `text ${unitId}`): TextDraft => ({
  kind: 'text',
  id: `text:${unitId}`,
  pageIndex: 0,
  label: '第 1 页的文字修改',
  updatedAt,
  images: [],
  unitId,
  text,
  fontAssetId: null,
  fontSize: null,
  earlier: [],
  later: [],
});

// One draft of every kind, as the features make them.
const everyKind: Draft[] = [
  {
    ...draft('u1', 1),
    fontAssetId: 'font-local-abc',
    fontSize: 11,
    earlier: ['a', 'ab'],
    later: [],
  },
  {
    kind: 'object',
    id: 'objects',
    pageIndex: 1,
    label: '在第 2 页放置图标 mdi:star',
    updatedAt: 2,
    images: [],
    edit: {
      action: 'insert-icon',
      page: 1,
      bbox: [10, 10, 58, 58],
      iconName: 'mdi:star',
      colour: '#2f6fed',
    },
  },
  {
    kind: 'image',
    id: 'objects',
    pageIndex: 0,
    label: '在第 1 页放置图片',
    updatedAt: 3,
    images: [{ assetId: `image-local-${'a'.repeat(64)}`, name: 'logo.png' }],
    page: 0,
    bbox: [0, 0, 80, 40],
  },
  {
    kind: 'stamp',
    id: 'annotations',
    pageIndex: 2,
    label: '在第 3 页盖上印章“审核”',
    updatedAt: 4,
    images: [],
    annotation: {
      id: 'annotation-draft-1',
      operation: {
        operation: 'edit_annotation',
        expectedRevision: 'old',
        page: 2,
        annotation: { action: 'create', client_id: 'annotation-draft-1', subtype: 'Stamp' },
      },
    },
  },
  {
    kind: 'page',
    id: 'pages',
    pageIndex: 0,
    label: '旋转 2 页',
    updatedAt: 5,
    images: [],
    mutation: { operation: 'rotate', pages: [1, 2], degrees: 90 },
  },
  {
    kind: 'layer',
    id: 'layers',
    pageIndex: 0,
    label: '当前图层显示设为文档默认',
    updatedAt: 6,
    images: [],
    configId: 'default',
    states: { 'layer-1': true, 'layer-2': false },
  },
  {
    kind: 'watermark',
    id: 'watermark',
    pageIndex: 0,
    label: '添加水印“仅供参考”',
    updatedAt: 7,
    images: [],
    style: { kind: 'text', text: '仅供参考' },
    pageChoice: 'typed',
    typed: '1-2',
  },
];

describe('draft store', () => {
  it('keeps drafts per document and revision, newest per id, sorted by time', () => {
    const storage = new MemoryStorage();
    const store = createDraftStore(storage, quiet);
    expect(store.save('/a.pdf', 'r1', draft('u2', 20))).toBe(true);
    store.save('/a.pdf', 'r1', draft('u1', 30));
    store.save('/a.pdf', 'r1', draft('u2', 10, 'first'));
    store.save('/a.pdf', 'r2', draft('u3', 5));
    store.save('/b.pdf', 'r1', draft('u4', 5));

    expect(store.list('/a.pdf', 'r1')).toEqual([draft('u2', 10, 'first'), draft('u1', 30)]);
    expect(store.list('/a.pdf', 'r2').map((d) => d.id)).toEqual(['text:u3']);
    expect(store.list('/a.pdf', 'r3')).toEqual([]);
    // A new store over the same storage (the next launch) sees the same drafts.
    expect(createDraftStore(storage, quiet).list('/b.pdf', 'r1')).toEqual([draft('u4', 5)]);

    store.remove('/a.pdf', 'r1', 'text:u2');
    expect(store.list('/a.pdf', 'r1').map((d) => d.id)).toEqual(['text:u1']);
    store.remove('/a.pdf', 'r1', 'text:u1');
    store.clear('/a.pdf', 'r2');
    expect([...storage.items.keys()]).toHaveLength(1);
  });

  it('keeps a draft of every kind as it was made', () => {
    const storage = new MemoryStorage();
    const store = createDraftStore(storage, quiet);
    for (const d of everyKind) expect(store.save('doc', 'rev', d)).toBe(true);
    // Drafts of one id replace each other: the objects panel has one candidate at a time.
    expect(createDraftStore(storage, quiet).list('doc', 'rev')).toEqual(
      everyKind.filter((d) => d.kind !== 'object'),
    );
  });

  it('keeps only the fields of its kind', () => {
    const store = createDraftStore(new MemoryStorage(), quiet);
    store.save('doc', 'rev', { ...draft('u1', 1), extra: 'dropped' } as TextDraft);
    expect(store.list('doc', 'rev')).toEqual([draft('u1', 1)]);
  });

  it("moves every kind of a revision's drafts to another, the newer of an id winning", () => {
    const storage = new MemoryStorage();
    const moved: DraftsMoved[] = [];
    const store = createDraftStore(storage, { onMoved: (m) => moved.push(m) });
    for (const d of everyKind) store.save('/a.pdf', 'old', d);
    store.save('/a.pdf', 'new', { ...draft('u1', 0, 'older there') });
    store.save('/a.pdf', 'new', { ...draft('u9', 100, 'newer there') });
    store.save('/b.pdf', 'old', draft('u9', 5));

    store.moveRevision('/a.pdf', 'old', 'new');
    expect(store.list('/a.pdf', 'old')).toEqual([]);
    const arrived = store.list('/a.pdf', 'new');
    expect(arrived.map((d) => d.kind)).toEqual([
      'text',
      'image',
      'stamp',
      'page',
      'layer',
      'watermark',
      'text',
    ]);
    expect(arrived[0]).toEqual(everyKind[0]);
    // The annotation edit now expects the revision it is kept under.
    const stamp = arrived.find((d) => d.kind === 'stamp');
    expect(stamp?.kind === 'stamp' && stamp.annotation.operation.expectedRevision).toBe('new');
    expect(store.list('/b.pdf', 'old')).toHaveLength(1);
    expect(moved).toEqual([{ docKey: '/a.pdf', revisionId: 'new' }]);
  });

  it('announces drafts reopened under the id of their lost revision, and nothing else', () => {
    const moved: DraftsMoved[] = [];
    const store = createDraftStore(new MemoryStorage(), { onMoved: (m) => moved.push(m) });
    store.save('/a.pdf', 'r3', draft('u1', 10));
    store.moveRevision('/a.pdf', 'r3', 'r3');
    store.moveRevision('/a.pdf', 'r2', 'r2');
    expect(store.list('/a.pdf', 'r3')).toHaveLength(1);
    expect(moved).toEqual([{ docKey: '/a.pdf', revisionId: 'r3' }]);
  });

  it('keeps the drafts where they were when the target cannot be written', () => {
    const storage = new MemoryStorage(400);
    const moved: DraftsMoved[] = [];
    const store = createDraftStore(storage, { onMoved: (m) => moved.push(m) });
    store.save('/a.pdf', 'old', draft('u1', 10, 'x'.repeat(100)));
    store.moveRevision('/a.pdf', 'old', 'new');
    expect(store.list('/a.pdf', 'old')).toHaveLength(1);
    expect(moved).toEqual([]);
  });

  it('reads the text drafts of the earlier form and moves them to the present one', () => {
    const storage = new MemoryStorage();
    const oldKey = `${TEXT_DRAFT_KEY_PREFIX}${encodeURIComponent('file:/a.pdf')}:r1`;
    storage.setItem(
      oldKey,
      JSON.stringify([
        { unitId: 'u1', pageIndex: 2, text: 'typed before', updatedAt: 10 },
        { unitId: 'u2', pageIndex: -1, text: 'x', updatedAt: 1 },
      ]),
    );
    const store = createDraftStore(storage, quiet);
    expect(store.list('file:/a.pdf', 'r1')).toEqual([
      {
        ...draft('u1', 10, 'typed before'),
        pageIndex: 2,
        label: '第 3 页的文字改为“typed before”',
      },
    ]);
    expect(storage.getItem(oldKey)).toBeNull();
    expect([...storage.items.keys()]).toEqual([
      `${DRAFT_KEY_PREFIX}${encodeURIComponent('file:/a.pdf')}:r1`,
    ]);

    // One that is only moved is carried as well.
    storage.setItem(
      oldKey,
      JSON.stringify([{ unitId: 'u3', pageIndex: 0, text: 'x', updatedAt: 1 }]),
    );
    store.moveRevision('file:/a.pdf', 'r1', 'r2');
    expect(store.list('file:/a.pdf', 'r2').map((d) => d.id)).toEqual(['text:u3', 'text:u1']);
    expect(store.list('file:/a.pdf', 'r1')).toEqual([]);
  });

  it('keeps keys with separators apart', () => {
    const store = createDraftStore(new MemoryStorage(), quiet);
    store.save('a:b', 'c', draft('u1', 1));
    expect(store.list('a', 'b:c')).toEqual([]);
  });

  it.each([
    ['not JSON', '{oops', []],
    ['not a list', '{"id":"u1"}', []],
    ['a list of junk', '[1, null, "x"]', []],
    [
      'some bad drafts',
      JSON.stringify([
        draft('u1', 1),
        { ...draft('u2', 1), pageIndex: -1 },
        { ...draft('u3', 1), kind: 'sculpture' },
        { ...everyKind[4], mutation: { operation: 'rotate', pages: [0], degrees: 90 } },
        { ...everyKind[5], states: { 'layer-1': 'yes' } },
        { ...everyKind[2], images: [] },
        { ...everyKind[3], annotation: { id: 'a', operation: { operation: 'delete_all' } } },
        { ...draft('u4', 1), fontAssetId: undefined },
        { id: '' },
      ]),
      [draft('u1', 1)],
    ],
  ])('drops an entry holding %s, keeping its readable drafts', (_name, stored, expected) => {
    const storage = new MemoryStorage();
    const key = `${DRAFT_KEY_PREFIX}doc:rev`;
    storage.setItem(key, stored);
    const store = createDraftStore(storage, quiet);
    expect(store.list('doc', 'rev')).toEqual(expected);
    const kept = storage.getItem(key);
    expect(kept === null ? null : JSON.parse(kept)).toEqual(expected.length ? expected : null);
    // Saving over a damaged entry works.
    expect(store.save('doc', 'rev', draft('u9', 9))).toBe(true);
    const ids = store.list('doc', 'rev').map((d) => d.id);
    expect(ids).toEqual([...expected.map((d) => d.id), 'text:u9']);
  });

  it('answers false when storage is full or refuses, and keeps what it had', () => {
    const storage = new MemoryStorage(500);
    const store = createDraftStore(storage, quiet);
    expect(store.save('doc', 'rev', draft('u1', 1))).toBe(true);
    expect(store.save('doc', 'rev', draft('u2', 2, 'x'.repeat(500)))).toBe(false);
    expect(store.list('doc', 'rev')).toEqual([draft('u1', 1)]);

    const refusing = new MemoryStorage();
    const deny = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    refusing.getItem = deny;
    refusing.setItem = deny;
    refusing.removeItem = deny;
    const blocked = createDraftStore(refusing, quiet);
    expect(blocked.save('doc', 'rev', draft('u1', 1))).toBe(false);
    expect(blocked.list('doc', 'rev')).toEqual([]);
    expect(() => blocked.clear('doc', 'rev')).not.toThrow();
    expect(() => blocked.moveRevision('doc', 'rev', 'other')).not.toThrow();
  });

  it('refuses a malformed draft', () => {
    const store = createDraftStore(new MemoryStorage(), quiet);
    expect(store.save('doc', 'rev', { ...draft('u1', 1), updatedAt: Number.NaN })).toBe(false);
    expect(store.list('doc', 'rev')).toEqual([]);
  });
});
