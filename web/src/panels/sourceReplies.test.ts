import { describe, expect, it } from 'vitest';
import {
  appendDetail,
  appendListing,
  impactText,
  listingRequest,
  preparationLive,
  readDetail,
  readListing,
  readPreparation,
  stateLabel,
} from './sourceReplies';

const item = (sourceId: string, extra: Record<string, unknown> = {}) => ({
  sourceId,
  textPreview: `text of ${sourceId}`,
  textTruncated: false,
  decoding: 'decoded',
  location: 'baseline_only',
  paintIntent: 'paint',
  metricPageRelation: 'unknown',
  origin: [20, 250],
  readOnly: false,
  ...extra,
});

const listing = (revision: string, ids: string[], nextOffset: number | null, total = 3) =>
  readListing({ revision, total, items: ids.map((id) => item(id)), nextOffset })!;

describe('source listings', () => {
  it('reads items, keeping unknown state values for the label to show as unknown', () => {
    const read = readListing({
      revision: 'src-1',
      total: 1,
      items: [item('s1', { paintIntent: 'glow', editableUnitId: 'u1' }), { textPreview: 'no id' }],
      nextOffset: null,
    })!;
    expect(read.items).toHaveLength(1);
    expect(read.items[0]).toMatchObject({
      sourceId: 's1',
      origin: [20, 250],
      editableUnitId: 'u1',
    });
    expect(stateLabel('paintIntent', read.items[0]!.paintIntent)).toBe('未知');
    expect(stateLabel('decoding', 'decoded')).toBe('已解码');
    expect(read.nextOffset).toBeNull();
    expect(readListing({ items: [] })).toBeUndefined();
  });

  it('treats a source that does not say it can be changed as read-only', () => {
    const { readOnly, ...noFlag } = item('s1');
    expect(readListing({ revision: 'r', total: 1, items: [noFlag] })!.items[0]!.readOnly).toBe(
      true,
    );
  });

  it('asks for a further page under the revision of the listing it continues', () => {
    expect(listingRequest('s-1', 2, null)).toEqual({ sessionId: 's-1', page: 2, offset: 0 });
    expect(listingRequest('s-1', 2, listing('src-1', ['a', 'b'], 2))).toEqual({
      sessionId: 's-1',
      page: 2,
      offset: 2,
      revision: 'src-1',
    });
  });

  it('appends a further page of the same listing and starts over under a new revision', () => {
    const first = listing('src-1', ['a', 'b'], 2);
    const more = appendListing(first, listing('src-1', ['b', 'c'], null));
    expect(more.items.map((i) => i.sourceId)).toEqual(['a', 'b', 'c']);
    expect(more.nextOffset).toBeNull();

    const fresh = appendListing(more, listing('src-2', ['x'], null, 1));
    expect(fresh.items.map((i) => i.sourceId)).toEqual(['x']);
    expect(fresh.revision).toBe('src-2');
  });
});

describe('source detail', () => {
  it('places a source by its box, else by a marker around its locate point or origin', () => {
    const base = { revision: 'r', sourceId: 's', offset: 0, readOnly: false };
    const boxed = readDetail({ ...base, bbox: { x0: 1, y0: 2, x1: 3, y1: 4 } })!;
    expect(boxed.place).toEqual([1, 2, 3, 4]);
    expect(readDetail({ ...base, locatePoint: [20, 250], origin: [0, 0] })!.place).toEqual([
      16, 246, 24, 254,
    ]);
    expect(readDetail({ ...base, origin: [10, 10] })!.place).toEqual([6, 6, 14, 14]);
    expect(readDetail({ ...base, locatePoint: null, origin: null })!.place).toBeNull();
  });

  it('grows its text slice by slice, and a slice of another revision replaces it', () => {
    const slice = (text: string, more: Record<string, unknown>) =>
      readDetail({ revision: 'r', sourceId: 's', text, ...more })!;
    const first = slice('Hello ', { nextOffset: 6, origin: [1, 1] });
    const next = appendDetail(first, slice('world', { nextOffset: null }));
    expect(next.text).toBe('Hello world');
    expect(next.nextOffset).toBeNull();
    expect(next.place).not.toBeNull();
    const other = readDetail({ revision: 'r2', sourceId: 's', text: 'new' })!;
    expect(appendDetail(first, other).text).toBe('new');
  });
});

describe('source deletion', () => {
  const prepared = {
    confirmationId: 'ticket',
    expiresInSeconds: 60,
    artifactRevisionId: 'rev',
    modelRevision: 3,
    sourceId: 's',
    textPreview: 'Hello world',
    textLength: 11,
    textTruncated: false,
    knownInvocationCount: 2,
    impactComplete: false,
    warnings: ['shared_resource'],
  };

  it('says an incomplete impact count is a lower bound', () => {
    const p = readPreparation(prepared)!;
    expect(impactText(p)).toContain('可能更多');
    expect(impactText({ ...p, impactComplete: true })).not.toContain('可能更多');
    expect(p.warnings).toEqual(['shared_resource']);
    expect(readPreparation({ ...prepared, confirmationId: '' })).toBeUndefined();
  });

  it('lets a preparation be confirmed only before it expires', () => {
    const p = readPreparation(prepared)!;
    expect(preparationLive(p, 1000, 60_999)).toBe(true);
    expect(preparationLive(p, 1000, 61_000)).toBe(false);
    expect(preparationLive({ ...p, expiresInSeconds: 0 }, 1000, 1000)).toBe(false);
  });
});
