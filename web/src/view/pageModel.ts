// The page model as the shell sends it (editor_page; snake_case keys), reduced to what the page
// view draws: the page's geometry and its editable text units.
import {
  readId,
  readIndex,
  readList,
  readNumber,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';
import type { ModelPage } from './pageGeometry';

export interface TextUnitBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

// One editable text unit, every key as the shell sent it (the properties panel shows more of
// them); the keys named here are the ones the view reads, checked.
export interface TextUnit {
  unit_id: string;
  text: string;
  bbox: TextUnitBox;
  font_size: number;
  // Packed RGB; black when the model gives none.
  color: number;
  [key: string]: unknown;
}

export interface PageModel extends ModelPage {
  // The model's revision as the reply names it.
  revision: string;
  units: TextUnit[];
}

function readBox(value: unknown): TextUnitBox | null {
  const r = readRecord(value);
  const x0 = readNumber(r?.x0);
  const y0 = readNumber(r?.y0);
  const x1 = readNumber(r?.x1);
  const y1 = readNumber(r?.y1);
  if (x0 === null || y0 === null || x1 === null || y1 === null) return null;
  return { x0, y0, x1, y1 };
}

function readUnit(value: unknown): TextUnit | null {
  const r = readRecord(value);
  const unitId = readId(r?.unit_id);
  const text = readText(r?.text);
  const bbox = readBox(r?.bbox);
  const fontSize = readNumber(r?.font_size);
  if (!r || unitId === null || text === null || bbox === null || fontSize === null) return null;
  return {
    ...r,
    unit_id: unitId,
    text,
    bbox,
    font_size: fontSize,
    color: readNumber(r.color) ?? 0,
  };
}

// The page model of an editor_page reply; a reply without a page of positive size does not fit.
// Units, whether their list arrives bare or wrapped, that lack what the view needs to place them
// are left out rather than failing the page.
export const readPageModel: ReplyReader<PageModel> = (reply) => {
  const r = readRecord(reply);
  const page = readRecord(r?.page);
  const width = readNumber(page?.width);
  const height = readNumber(page?.height);
  if (!r || !page || width === null || height === null || !(width > 0 && height > 0)) {
    return undefined;
  }
  const units = page.editable_text_units;
  const list = Array.isArray(units) ? (units as unknown[]) : readList(readRecord(units)?.items);
  return {
    revision: readText(r.revision) ?? '',
    width,
    height,
    rotation: readNumber(page.rotation) ?? 0,
    units: list.map(readUnit).filter((unit): unit is TextUnit => unit !== null),
  };
};

// The page models of an editor_pages reply, by page index. The batch shares one revision; a
// reply whose pages do not all fit does not fit.
export const readPageModels: ReplyReader<Map<number, PageModel>> = (reply) => {
  const r = readRecord(reply);
  const pages = r?.pages;
  if (!r) return undefined;
  const list = Array.isArray(pages) ? (pages as unknown[]) : readList(readRecord(pages)?.items);
  const models = new Map<number, PageModel>();
  for (const item of list) {
    const entry = readRecord(item);
    const index = readIndex(entry?.pageNumber);
    const model = readPageModel({ revision: r.revision, page: entry?.page });
    if (index === null || !model) return undefined;
    models.set(index, model);
  }
  return models;
};

export function boxOf(unit: { bbox: TextUnitBox }): [number, number, number, number] {
  return [unit.bbox.x0, unit.bbox.y0, unit.bbox.x1, unit.bbox.y1];
}
