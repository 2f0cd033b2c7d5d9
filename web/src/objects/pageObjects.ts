// The images and icons the objects panel places on a page: library images as
// editor_import_image_file answers them, icons as editor_icons finds and draws them, and the
// text preview operations that insert either into a box of a page.
import {
  listOf,
  readBoolean,
  readId,
  readList,
  readNumber,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';
import type { PdfRect } from '../bridge/pdfRect';
import { ON_TOP } from '../documents/stackingOrder';

export { readImageAsset, type ImageAsset } from '../panels/pageImages';

export interface IconHit {
  name: string;
  collectionName: string;
  license: string;
}

export interface IconPage {
  items: IconHit[];
  nextOffset: number | null;
}

const readHit: ReplyReader<IconHit> = (value) => {
  const r = readRecord(value);
  const name = readId(r?.name);
  if (!r || name === null) return undefined;
  return {
    name,
    collectionName: readText(r.collectionName) ?? '',
    license: readText(r.license) ?? '',
  };
};

const readHits = listOf(readHit);

export const readIconPage: ReplyReader<IconPage> = (reply) => {
  const r = readRecord(reply);
  const items = readHits(r?.items);
  if (!r || !items) return undefined;
  return { items, nextOffset: readNumber(r.nextOffset) };
};

export interface IconPath {
  // SVG path data in a 1 x 1 box.
  d: string;
  fill: boolean;
  stroke: boolean;
  strokeWidth: number;
  evenOdd: boolean;
}

export interface IconDrawing {
  name: string;
  paths: IconPath[];
}

function pathData(segments: unknown): string {
  return readList(segments)
    .map((segment) => {
      const [op, coordinates] = readList(segment);
      const numbers = readList(coordinates).map(readNumber);
      if (typeof op !== 'string' || !/^[MLCZ]$/.test(op) || numbers.some((n) => n === null)) {
        return '';
      }
      return `${op}${numbers.join(' ')}`;
    })
    .join(' ');
}

export const readIconDrawing: ReplyReader<IconDrawing> = (reply) => {
  const r = readRecord(reply);
  const name = readId(r?.name);
  if (!r || name === null || !Array.isArray(r.components)) return undefined;
  const paths = readList(r.components).flatMap((value) => {
    const c = readRecord(value);
    if (!c) return [];
    return [
      {
        d: pathData(c.segments),
        fill: readBoolean(c.fill) ?? false,
        stroke: readBoolean(c.stroke) ?? false,
        strokeWidth: readNumber(c.stroke_width) ?? 0,
        evenOdd: readBoolean(c.even_odd) ?? false,
      },
    ];
  });
  return { name, paths };
};

// A colour of the colour input (#rrggbb) as the [r, g, b, a] the engine takes.
export function colourOf(hex: string): [number, number, number, number] {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!match) return [0, 0, 0, 1];
  const part = (i: number) => Number.parseInt(match[i] ?? '0', 16) / 255;
  return [part(1), part(2), part(3), 1];
}

// A new image or icon goes on top of what the page has; its batch is numbered before it is sent.
export function imageOperation(page: number, bbox: PdfRect, assetId: string) {
  return {
    operation: 'insert_image',
    page,
    bbox,
    assetId,
    rotation: 0,
    fit: 'contain',
    stackingOrder: ON_TOP,
  };
}

export function iconOperation(page: number, bbox: PdfRect, iconName: string, colour: string) {
  return {
    operation: 'insert_icon',
    page,
    bbox,
    iconName,
    color: colourOf(colour),
    stackingOrder: ON_TOP,
  };
}

// A box of the image's proportions, `width` page units wide at most.
export function imageBox(width: number, height: number, longest = 160): [number, number] {
  if (!(width > 0 && height > 0)) return [longest, longest];
  const scale = longest / Math.max(width, height);
  return [width * scale, height * scale];
}

export const IMAGE_FILE_FILTERS = [
  { name: '图片', extensions: ['png', 'jpg', 'jpeg', 'PNG', 'JPG', 'JPEG'] },
];
export const PNG_FILE_FILTERS = [{ name: 'PNG 图片', extensions: ['png'] }];
