// Tolerant readers of the small value shapes the shell's replies carry. A value of the wrong
// shape reads as null, so a panel shows "unknown" instead of NaN or a broken box.
import type { PdfRect } from '../documents/types';

export function readNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function readText(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

export function readRecord(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

export function readList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

// A page index or offset: a whole number from 0.
export function readIndex(value: unknown): number | null {
  const n = readNumber(value);
  return n !== null && Number.isInteger(n) && n >= 0 ? n : null;
}

// A point [x, y] in page space.
export function readPoint(value: unknown): [number, number] | null {
  if (!Array.isArray(value) || value.length !== 2) return null;
  const [x, y] = value.map(readNumber);
  return x === null || y === null ? null : [x, y];
}

// A box as an object {x0, y0, x1, y1} or a tuple [x0, y0, x1, y1], ordered so that the first
// corner is the lower left whichever way the sender wrote it.
export function readRect(value: unknown): PdfRect | null {
  const record = readRecord(value);
  const raw = record ? [record.x0, record.y0, record.x1, record.y1] : value;
  if (!Array.isArray(raw) || raw.length !== 4) return null;
  const n = raw.map(readNumber);
  if (n.some((v) => v === null)) return null;
  const [x0, y0, x1, y1] = n as number[];
  return [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)];
}

// The box that holds every corner of a four-point outline.
export function rectOfQuad(value: unknown): PdfRect | null {
  const points = readList(value).map(readPoint);
  if (points.length !== 4 || points.some((p) => p === null)) return null;
  const xs = points.map((p) => p![0]);
  const ys = points.map((p) => p![1]);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}
