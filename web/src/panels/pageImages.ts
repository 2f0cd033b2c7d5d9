// The images of a page model, for turning one into an image asset of the library.
import type { PdfRect } from '../bridge/pdfRect';
import {
  readId,
  readIndex,
  readList,
  readRecord,
  readRect,
  type ReplyReader,
} from '../bridge/replyReader';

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

// The images of an editor_page reply, whether their list arrives bare or wrapped; images
// without an element id cannot be asked for and are left out.
export const readPageImages: ReplyReader<PageImage[]> = (reply) => {
  const page = readRecord(readRecord(reply)?.page);
  if (!page) return undefined;
  const images = page.editable_images;
  const list = Array.isArray(images) ? (images as unknown[]) : readList(readRecord(images)?.items);
  return list.flatMap((value) => {
    const image = readRecord(value);
    const elementId = readId(image?.element_id);
    if (!image || elementId === null) return [];
    return [
      {
        elementId,
        rect: readRect(image.bbox),
        pixelWidth: readIndex(image.pixel_width),
        pixelHeight: readIndex(image.pixel_height),
      },
    ];
  });
};

export const readImageAsset: ReplyReader<ImageAsset> = (reply) => {
  const r = readRecord(reply);
  const assetId = readId(r?.assetId);
  const width = readIndex(r?.width);
  const height = readIndex(r?.height);
  if (assetId === null || width === null || height === null) return undefined;
  return { assetId, width, height };
};
