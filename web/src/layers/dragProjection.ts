// The drag projection of a page: separate pictures of the page objects the user works on and of
// the rest of the page (editor_drag_layers), so that they can be shown apart without a new PDF.
// An answer for another revision, view or page than asked is dropped, and every picture must
// decode as a PNG.
import { CommandError } from '../bridge/bridge';
import { listOf, readIndex, readRecord, readText, type ReplyReader } from '../bridge/replyReader';

export interface DragGroup {
  key: string;
  targetIds: string[];
}

export interface DragLayer {
  key: string | null;
  z: number;
  png: string;
}

export interface DragLayers {
  revision: string;
  viewRevision: string;
  page: number;
  layers: DragLayer[];
}

const readLayer: ReplyReader<DragLayer> = (value) => {
  const r = readRecord(value);
  const png = readText(r?.png);
  if (!r || png === null || typeof r.z !== 'number' || !Number.isInteger(r.z)) return undefined;
  return { key: readText(r.key), z: r.z, png };
};

const readLayers = listOf(readLayer);

export const readDragLayers: ReplyReader<DragLayers> = (reply) => {
  const r = readRecord(reply);
  const revision = readText(r?.revision);
  const viewRevision = readText(r?.viewRevision);
  const page = readIndex(r?.page);
  const layers = readLayers(r?.layers);
  if (!r || revision === null || viewRevision === null || page === null || !layers) {
    return undefined;
  }
  return { revision, viewRevision, page, layers };
};

// The rendering scale: the page's displayed width over its width in points, times the screen's
// pixel ratio, at most 4 (and at least the engine's smallest, 0.1).
export function projectionScale(shownWidth: number, pageWidth: number, pixelRatio: number): number {
  const scale = pageWidth > 0 ? (shownWidth / pageWidth) * pixelRatio : 1;
  return Math.min(4, Math.max(0.1, Number.isFinite(scale) ? scale : 1));
}

export function dragRequest(
  revision: string,
  viewRevision: string,
  page: number,
  scale: number,
  groups: DragGroup[],
) {
  return { revision, viewRevision, page, scale, groups };
}

// The answer, checked against what was asked, its layers in stacking order.
export function checkedProjection(
  asked: ReturnType<typeof dragRequest>,
  answer: DragLayers,
): DragLayer[] {
  if (
    answer.revision !== asked.revision ||
    answer.viewRevision !== asked.viewRevision ||
    answer.page !== asked.page
  ) {
    throw new CommandError('editor_drag_layers', 'drag_projection_expired');
  }
  return [...answer.layers].sort((a, b) => a.z - b.z);
}

// Decodes one layer's picture; its width and height, or the projection's own failure.
export async function decodeLayer(layer: DragLayer): Promise<{ width: number; height: number }> {
  try {
    const bytes = Uint8Array.from(atob(layer.png), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const size = { width: picture.width, height: picture.height };
    picture.close();
    return size;
  } catch {
    throw new CommandError('editor_drag_layers', 'drag_projection_decode_failed');
  }
}
