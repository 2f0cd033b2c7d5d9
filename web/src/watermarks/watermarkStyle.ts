// How a watermark looks and where it sits (`WatermarkStyle`, whose keys are snake_case as the
// engine names them), the style a new watermark starts from, the units the settings show
// (millimetres, percent, a colour as #rrggbb) and the pages it goes on.
import { readBoolean, readNumber, readRecord, readText } from '../bridge/replyReader';
import { parsePageRange } from '../shared/pageRange';

export interface WatermarkStyle {
  kind: 'text' | 'image';
  text: string;
  font_asset_id: string;
  asset_id: string | null;
  size_mode: 'fixed' | 'page_width_ratio';
  font_size: number;
  image_width: number;
  width_ratio: number;
  color: [number, number, number];
  opacity: number;
  angle: number;
  underline: boolean;
  layout: 'single' | 'tile';
  density: 'sparse' | 'medium' | 'dense' | 'custom';
  gap_x: number;
  gap_y: number;
  horizontal: 'left' | 'center' | 'right';
  vertical: 'top' | 'center' | 'bottom';
  offset_x: number;
  offset_y: number;
  layer: 'foreground' | 'background';
  schema: 'watermark_style/1';
}

export const POINTS_PER_MM = 72 / 25.4;

// The font every engine carries; the library's fonts may be chosen instead.
export const BUILT_IN_WATERMARK_FONT = 'font-noto-sans-cjk-sc';

// An A4 page's width, for an image's first width when the page's own is not known.
const DEFAULT_PAGE_WIDTH = 595;

export function startingStyle(fontAssetId: string = BUILT_IN_WATERMARK_FONT): WatermarkStyle {
  return {
    kind: 'text',
    text: '仅供参考',
    font_asset_id: fontAssetId,
    asset_id: null,
    size_mode: 'fixed',
    font_size: 48,
    image_width: 120,
    width_ratio: 0.2,
    color: [0.5, 0.5, 0.5],
    opacity: 0.25,
    angle: -45,
    underline: false,
    layout: 'single',
    density: 'medium',
    gap_x: 40 * POINTS_PER_MM,
    gap_y: 30 * POINTS_PER_MM,
    horizontal: 'center',
    vertical: 'center',
    offset_x: 0,
    offset_y: 0,
    layer: 'foreground',
    schema: 'watermark_style/1',
  };
}

// An image mark starts a fifth of the page wide.
export function imageStyle(style: WatermarkStyle, assetId: string, pageWidth: number | null) {
  return {
    ...style,
    kind: 'image' as const,
    asset_id: assetId,
    image_width: (pageWidth ?? DEFAULT_PAGE_WIDTH) / 5,
  };
}

// Millimetres as the settings show them: to a tenth.
export function pointsToMm(points: number): number {
  return Math.round((points / POINTS_PER_MM) * 10) / 10;
}

export function mmToPoints(mm: number): number {
  return mm * POINTS_PER_MM;
}

export function colorHex(color: readonly [number, number, number]): string {
  const channel = (v: number) =>
    Math.round(Math.min(1, Math.max(0, v)) * 255)
      .toString(16)
      .padStart(2, '0');
  return `#${color.map(channel).join('')}`;
}

export function colorOfHex(hex: string): [number, number, number] | null {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!match) return null;
  const [, r, g, b] = match;
  return [r, g, b].map((part) => parseInt(part ?? '0', 16) / 255) as [number, number, number];
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[]): T | null {
  return allowed.find((a) => a === value) ?? null;
}

// A stored style, as a template brings it back; null when any of its 22 keys does not fit, so
// that a template is never half applied.
export function readWatermarkStyle(value: unknown): WatermarkStyle | null {
  const r = readRecord(value);
  if (!r) return null;
  const numbers = [
    'font_size',
    'image_width',
    'width_ratio',
    'opacity',
    'angle',
    'gap_x',
    'gap_y',
    'offset_x',
    'offset_y',
  ] as const;
  const read = Object.fromEntries(numbers.map((key) => [key, readNumber(r[key])]));
  const color = Array.isArray(r.color) ? r.color.map(readNumber) : [];
  const style = {
    kind: oneOf(r.kind, ['text', 'image'] as const),
    text: readText(r.text),
    font_asset_id: readText(r.font_asset_id),
    size_mode: oneOf(r.size_mode, ['fixed', 'page_width_ratio'] as const),
    underline: readBoolean(r.underline),
    layout: oneOf(r.layout, ['single', 'tile'] as const),
    density: oneOf(r.density, ['sparse', 'medium', 'dense', 'custom'] as const),
    horizontal: oneOf(r.horizontal, ['left', 'center', 'right'] as const),
    vertical: oneOf(r.vertical, ['top', 'center', 'bottom'] as const),
    layer: oneOf(r.layer, ['foreground', 'background'] as const),
    schema: oneOf(r.schema, ['watermark_style/1'] as const),
  };
  if (Object.values(style).some((v) => v === null)) return null;
  if (Object.values(read).some((v) => v === null)) return null;
  if (color.length !== 3 || color.some((c) => c === null)) return null;
  const assetId = r.asset_id === null || r.asset_id === undefined ? null : readText(r.asset_id);
  if (assetId === null && r.asset_id !== null && r.asset_id !== undefined) return null;
  return { ...style, ...read, color, asset_id: assetId } as WatermarkStyle;
}

// The pages a watermark can go on, as the engine names them.
export interface WatermarkPage {
  pageId: string;
  // The page's number as the engine counts it: 1 to the page count.
  page: number;
  width: number | null;
  height: number | null;
}

export type WatermarkPageChoice = 'all' | 'current' | 'odd' | 'even' | 'typed';

// The ids of the pages chosen, or what stands in the way.
export function chosenPageIds(
  choice: WatermarkPageChoice,
  typed: string,
  pages: readonly WatermarkPage[],
  currentPage: number,
): { pageIds: string[] } | { problem: string } {
  let wanted: (page: number) => boolean;
  switch (choice) {
    case 'all':
      wanted = () => true;
      break;
    case 'current':
      wanted = (page) => page === currentPage + 1;
      break;
    case 'odd':
      wanted = (page) => page % 2 === 1;
      break;
    case 'even':
      wanted = (page) => page % 2 === 0;
      break;
    case 'typed': {
      const listed = parsePageRange(typed, pages.length);
      if (listed === null)
        return { problem: `请填写 1 到 ${pages.length} 之间的页码，例如 1-3, 5。` };
      const set = new Set(listed);
      wanted = (page) => set.has(page);
      break;
    }
  }
  const pageIds = pages.filter((p) => wanted(p.page)).map((p) => p.pageId);
  if (pageIds.length === 0) return { problem: '没有可添加水印的页面。' };
  return { pageIds };
}

// What stands in the way of a preview of the style, or null.
export function styleProblem(style: WatermarkStyle): string | null {
  if (style.kind === 'text' && style.text.trim() === '') return '请填写水印文字。';
  if (style.kind === 'image' && style.asset_id === null) return '请选择水印图片。';
  if (style.size_mode === 'fixed') {
    const size = style.kind === 'text' ? style.font_size : style.image_width;
    if (!(size > 0)) return style.kind === 'text' ? '字号应大于 0。' : '图片宽度应大于 0。';
  } else if (!(style.width_ratio > 0 && style.width_ratio <= 1)) {
    return '宽度比例应在 1% 到 100% 之间。';
  }
  if (
    style.layout === 'tile' &&
    style.density === 'custom' &&
    !(style.gap_x >= 0 && style.gap_y >= 0)
  )
    return '平铺间距不能为负数。';
  return null;
}

// The edit that adds the watermark, previewed and then committed as a text edit is.
export function additionPreviewArgs(
  sessionId: string,
  revisionId: string,
  groupId: string,
  pageIds: string[],
  style: WatermarkStyle,
) {
  return {
    sessionId,
    request: {
      operations: [
        {
          operation: 'add_watermark',
          expectedRevision: revisionId,
          groupId,
          pageIds,
          watermarkStyle: style,
        },
      ],
    },
  };
}
