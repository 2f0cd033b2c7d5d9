// A text unit's properties as rows of a table: what the page model says of the unit (font, size,
// colour, box) and what the engine says may be changed of it.
import {
  readNumber,
  readPoint,
  readRecord,
  readRect,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';

export interface PropertyRow {
  label: string;
  value: string;
  note?: string;
}

const UNKNOWN = '未知';

// Numbers as a person reads them: at most two decimals, no trailing zeros.
export function formatNumber(n: number): string {
  return String(Math.round(n * 100) / 100);
}

// Packed RGB as #rrggbb; anything else is not a colour.
export function formatColor(value: unknown): string | null {
  const n = readNumber(value);
  if (n === null || !Number.isInteger(n) || n < 0 || n > 0xffffff) return null;
  return '#' + n.toString(16).padStart(6, '0');
}

function orUnknown(value: string | null): string {
  return value === null || value === '' ? UNKNOWN : value;
}

export function unitRows(unit: Record<string, unknown>): PropertyRow[] {
  const size = readNumber(unit.font_size);
  const box = readRect(unit.bbox);
  const origin = readPoint(unit.origin);
  const opacity = readNumber(unit.opacity);
  const rows: PropertyRow[] = [
    { label: '文本', value: orUnknown(readText(unit.text)) },
    { label: '字体', value: orUnknown(readText(unit.font_name)) },
    { label: '字号', value: size === null ? UNKNOWN : `${formatNumber(size)} pt` },
    { label: '颜色', value: orUnknown(formatColor(unit.color)) },
    {
      label: '不透明度',
      value: opacity === null ? '100%' : `${formatNumber(opacity * 100)}%`,
    },
    {
      label: '位置',
      value: box ? `x ${formatNumber(box[0])}, y ${formatNumber(box[1])}` : UNKNOWN,
    },
    {
      label: '尺寸',
      value: box
        ? `${formatNumber(box[2] - box[0])} × ${formatNumber(box[3] - box[1])} pt`
        : UNKNOWN,
    },
  ];
  if (origin) {
    rows.push({
      label: '基线原点',
      value: `${formatNumber(origin[0])}, ${formatNumber(origin[1])}`,
    });
  }
  if (unit.writing_mode === 1) rows.push({ label: '书写方向', value: '竖排' });
  return rows;
}

const CAPABILITY_LABELS: [string, string][] = [
  ['position', '位置'],
  ['angle', '旋转角度'],
  ['font_size', '字号'],
  ['color', '颜色'],
  ['opacity', '不透明度'],
];

const STATUS_LABELS: Record<string, string> = {
  editable: '可编辑',
  review_required: '需确认',
  unsupported: '不支持',
};

// What may be changed, from the editor_properties answer; properties it does not name are left
// out, and an answer without its properties does not fit.
export const readCapabilityRows: ReplyReader<PropertyRow[]> = (reply) => {
  const capabilities = readRecord(readRecord(reply)?.properties);
  if (!capabilities) return undefined;
  const rows: PropertyRow[] = [];
  for (const [key, label] of CAPABILITY_LABELS) {
    const capability = readRecord(capabilities[key]);
    const status = readText(capability?.status);
    if (!status) continue;
    const reason = readText(capability?.reason);
    const value = STATUS_LABELS[status] ?? UNKNOWN;
    rows.push(reason ? { label, value, note: reason } : { label, value });
  }
  return rows;
};
