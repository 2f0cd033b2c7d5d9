// The images of a page model, for turning one into an image asset of the library.
import type { PdfRect } from '../documents/types';
import { readIndex, readList, readRecord, readRect, readText } from './replyFields';

export interface PageImage {
  elementId: string;
  rect: PdfRect | null;
  pixelWidth: number | null;
  pixelHeight: number | null;
}

export interface ImageAsset {
  assetId: string;
  width: number;
  height: number;
}

export function imagesOfPage(pageReply: unknown): PageImage[] {
  const page = readRecord(readRecord(pageReply)?.page);
  const images = page?.editable_images;
  const list = Array.isArray(images) ? images : readList(readRecord(images)?.items);
  return list
    .map(readRecord)
    .filter((i): i is Record<string, unknown> => i !== null && !!readText(i.element_id))
    .map((i) => ({
      elementId: readText(i.element_id)!,
      rect: readRect(i.bbox),
      pixelWidth: readIndex(i.pixel_width),
      pixelHeight: readIndex(i.pixel_height),
    }));
}

export function readImageAsset(reply: unknown): ImageAsset | null {
  const r = readRecord(reply);
  const assetId = readText(r?.assetId);
  const width = readIndex(r?.width);
  const height = readIndex(r?.height);
  if (!assetId || width === null || height === null) return null;
  return { assetId, width, height };
}
