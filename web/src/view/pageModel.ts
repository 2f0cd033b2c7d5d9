// The page model as the shell sends it (editor_page; snake_case keys), reduced to what the page
// view draws: the page's geometry and its editable text units.
import type { ModelPage } from './pageGeometry';

export interface TextUnitBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

// One editable text unit, every key as the shell sent it; the view reads the ones named here.
export interface TextUnit {
  unit_id: string;
  text: string;
  bbox: TextUnitBox;
  origin: [number, number];
  direction: [number, number];
  font_name: string;
  font_size: number;
  color: number;
  capabilities: { operation: string; mode: string }[];
  writing_mode?: number;
  [key: string]: unknown;
}

export interface PageModel extends ModelPage {
  // The model's revision as the reply names it.
  revision: string;
  units: TextUnit[];
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isBox(value: unknown): value is TextUnitBox {
  return (
    isObject(value) &&
    ['x0', 'y0', 'x1', 'y1'].every((k) => typeof value[k] === 'number' && Number.isFinite(value[k]))
  );
}

function isUnit(value: unknown): value is TextUnit {
  return (
    isObject(value) &&
    typeof value.unit_id === 'string' &&
    value.unit_id !== '' &&
    typeof value.text === 'string' &&
    isBox(value.bbox) &&
    typeof value.font_size === 'number'
  );
}

// The page model of an editor_page reply, or null when the reply is not one. Units that lack what
// the view needs to place them are left out rather than failing the page.
export function parsePageModel(reply: unknown): PageModel | null {
  if (!isObject(reply) || !isObject(reply.page)) return null;
  const page = reply.page;
  const { width, height, rotation } = page;
  if (typeof width !== 'number' || typeof height !== 'number' || !(width > 0 && height > 0)) {
    return null;
  }
  const units = Array.isArray(page.editable_text_units) ? page.editable_text_units : [];
  return {
    revision: typeof reply.revision === 'string' ? reply.revision : '',
    width,
    height,
    rotation: typeof rotation === 'number' ? rotation : 0,
    units: units.filter(isUnit),
  };
}

export function boxOf(unit: { bbox: TextUnitBox }): [number, number, number, number] {
  return [unit.bbox.x0, unit.bbox.y0, unit.bbox.x1, unit.bbox.y1];
}
