// The replies of the source commands as the sources panel reads them: a page's listing built up
// page by page, one source's text read slice by slice, and a prepared deletion.
import {
  readId,
  readIndex,
  readList,
  readPoint,
  readRecord,
  readRect,
  readText,
  readTexts,
  type ReplyReader,
} from '../bridge/replyReader';
import type { PdfRect } from '../bridge/pdfRect';

export interface SourceItem {
  sourceId: string;
  textPreview: string;
  textTruncated: boolean;
  decoding: string;
  location: string;
  paintIntent: string;
  metricPageRelation: string;
  origin: [number, number] | null;
  editableUnitId: string | null;
  readOnly: boolean;
}

// A listing of a page's sources. `revision` is that of the page's source index: the source ids
// hold only under it, and every later read of a listed source names it.
export interface SourceListing {
  revision: string;
  total: number;
  items: SourceItem[];
  nextOffset: number | null;
}

export interface SourceDetail {
  revision: string;
  sourceId: string;
  text: string | null;
  textLength: number | null;
  nextOffset: number | null;
  place: PdfRect | null;
  readOnly: boolean;
}

export interface DeletePreparation {
  confirmationId: string;
  expiresInSeconds: number;
  sourceId: string;
  textPreview: string;
  textLength: number;
  textTruncated: boolean;
  knownInvocationCount: number;
  impactComplete: boolean;
  warnings: string[];
}

// Half the side of the marker drawn around a source known only by a point.
const POINT_MARKER_HALF = 4;

function readItem(value: unknown): SourceItem | null {
  const r = readRecord(value);
  const sourceId = readId(r?.sourceId);
  if (!r || sourceId === null) return null;
  return {
    sourceId,
    textPreview: readText(r.textPreview) ?? '',
    textTruncated: r.textTruncated === true,
    decoding: readText(r.decoding) ?? 'unknown',
    location: readText(r.location) ?? 'unknown',
    paintIntent: readText(r.paintIntent) ?? 'unknown',
    metricPageRelation: readText(r.metricPageRelation) ?? 'unknown',
    origin: readPoint(r.origin),
    editableUnitId: readText(r.editableUnitId),
    // A source whose editability is not stated is not offered for changes.
    readOnly: r.readOnly !== false,
  };
}

// Items without a source id are left out; a listing without its revision does not fit.
export const readListing: ReplyReader<SourceListing> = (reply) => {
  const r = readRecord(reply);
  const revision = readId(r?.revision);
  if (!r || revision === null) return undefined;
  const items = readList(r.items)
    .map(readItem)
    .filter((i): i is SourceItem => i !== null);
  return {
    revision,
    total: readIndex(r.total) ?? items.length,
    items,
    nextOffset: readIndex(r.nextOffset),
  };
};

// The listing after one more page of it arrived. A page under another revision starts a new
// listing: the items read before belong to a source index that no longer holds.
export function appendListing(shown: SourceListing | null, page: SourceListing): SourceListing {
  if (shown?.revision !== page.revision) return page;
  const known = new Set(shown.items.map((i) => i.sourceId));
  return {
    ...page,
    items: [...shown.items, ...page.items.filter((i) => !known.has(i.sourceId))],
  };
}

function placeOf(r: Record<string, unknown>): PdfRect | null {
  const box = readRect(r.bbox);
  if (box) return box;
  const point = readPoint(r.locatePoint) ?? readPoint(r.origin);
  if (!point) return null;
  const [x, y] = point;
  const h = POINT_MARKER_HALF;
  return [x - h, y - h, x + h, y + h];
}

export const readDetail: ReplyReader<SourceDetail> = (reply) => {
  const r = readRecord(reply);
  const revision = readId(r?.revision);
  const sourceId = readId(r?.sourceId);
  if (!r || revision === null || sourceId === null) return undefined;
  return {
    revision,
    sourceId,
    text: readText(r.text),
    textLength: readIndex(r.textLength),
    nextOffset: readIndex(r.nextOffset),
    place: placeOf(r),
    readOnly: r.readOnly !== false,
  };
};

// The detail after its next slice of text arrived: the text grows, the rest is the newest.
export function appendDetail(shown: SourceDetail, slice: SourceDetail): SourceDetail {
  if (shown.revision !== slice.revision || shown.sourceId !== slice.sourceId) return slice;
  const text = (shown.text ?? '') + (slice.text ?? '');
  return { ...slice, text, place: shown.place ?? slice.place };
}

export const readPreparation: ReplyReader<DeletePreparation> = (reply) => {
  const r = readRecord(reply);
  const confirmationId = readId(r?.confirmationId);
  if (!r || confirmationId === null) return undefined;
  return {
    confirmationId,
    expiresInSeconds: readIndex(r.expiresInSeconds) ?? 0,
    sourceId: readText(r.sourceId) ?? '',
    textPreview: readText(r.textPreview) ?? '',
    textLength: readIndex(r.textLength) ?? 0,
    textTruncated: r.textTruncated === true,
    knownInvocationCount: readIndex(r.knownInvocationCount) ?? 0,
    impactComplete: r.impactComplete === true,
    warnings: readTexts(r.warnings),
  };
};

// What the confirmation says the deletion reaches. An incomplete count is a lower bound and is
// said to be one, so that the user does not confirm believing the damage is smaller than it is.
export function impactText(p: DeletePreparation): string {
  const count = p.knownInvocationCount;
  if (p.impactComplete) return `将删除此文本源，影响 ${count} 处绘制。`;
  return `将删除此文本源，已知影响 ${count} 处绘制，实际影响可能更多。`;
}

// Whether a prepared deletion can still be confirmed at `now` (ms), prepared at `preparedAt`.
export function preparationLive(p: DeletePreparation, preparedAt: number, now: number): boolean {
  return now < preparedAt + p.expiresInSeconds * 1000;
}

export const STATE_LABELS: Record<string, Record<string, string>> = {
  decoding: { decoded: '已解码', unavailable: '无法解码' },
  location: {
    baseline_only: '仅基线',
    metric_cells: '字形度量',
    degenerate: '退化',
  },
  paintIntent: {
    paint: '可见',
    invisible: '不可见',
    paint_and_clip: '可见并裁剪',
  },
  metricPageRelation: { inside: '页面内', partial: '部分在页面内', outside: '页面外' },
};

// A state value in words; values this front end does not know read as "unknown".
export function stateLabel(kind: keyof typeof STATE_LABELS, value: string): string {
  return STATE_LABELS[kind]?.[value] ?? '未知';
}

// The arguments of editor_sources: the first page of a listing, or the page after `from`, which
// names the listing's revision so that the engine refuses it if the listing no longer holds.
export function listingRequest(sessionId: string, page: number, from: SourceListing | null) {
  if (!from) return { sessionId, page, offset: 0 };
  return { sessionId, page, offset: from.nextOffset ?? 0, revision: from.revision };
}
