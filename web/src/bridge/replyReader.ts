// How the front end reads what the shell answers: every command's answer goes through a reader,
// a checking function from the unknown JSON value to the typed reply, handed to the one call
// function of the bridge. A reader answers `undefined` when the reply does not fit (JSON holds
// no undefined, so it is never a reply); the call then rejects with the command's
// "…_response_invalid" code.
//
// The field readers below are tolerant: a field of the wrong shape reads as null, so a panel
// shows "unknown" instead of NaN or a broken box. A reply reader decides which fields it cannot
// do without.
import type { PdfRect } from './pdfRect';

export type ReplyReader<T> = (reply: unknown) => T | undefined;

// --- replies of a whole shape ---

// The answer of a command that answers null.
export const readNull: ReplyReader<null> = (reply) => (reply === null ? null : undefined);

// A reply that is null or what `read` reads.
export function nullOr<T>(read: ReplyReader<T>): ReplyReader<T | null> {
  return (reply) => (reply === null ? null : read(reply));
}

// A list whose every element `read` reads; one element that does not fit fails the list.
export function listOf<T>(read: ReplyReader<T>): ReplyReader<T[]> {
  return (reply) => {
    if (!Array.isArray(reply)) return undefined;
    const items: T[] = [];
    for (const element of reply) {
      const item = read(element);
      if (item === undefined) return undefined;
      items.push(item);
    }
    return items;
  };
}

// --- fields ---

export function readNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function readText(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

// One of the texts `values` names, typed as that union: how a reply's enumerations are read.
export function readOneOf<T extends string>(value: unknown, values: readonly T[]): T | null {
  return values.find((known) => known === value) ?? null;
}

// Text that is not empty: what an id must be.
export function readId(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function readBoolean(value: unknown): boolean | null {
  return typeof value === 'boolean' ? value : null;
}

export function readRecord(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

export function readList(value: unknown): unknown[] {
  return Array.isArray(value) ? (value as unknown[]) : [];
}

// The texts of a list; other elements are left out.
export function readTexts(value: unknown): string[] {
  return readList(value).filter((v): v is string => typeof v === 'string');
}

// A page index, offset or size: a whole number from 0.
export function readIndex(value: unknown): number | null {
  const n = readNumber(value);
  return n !== null && Number.isInteger(n) && n >= 0 ? n : null;
}

// A point [x, y] in page space.
export function readPoint(value: unknown): [number, number] | null {
  if (!Array.isArray(value) || value.length !== 2) return null;
  const x = readNumber(value[0]);
  const y = readNumber(value[1]);
  return x === null || y === null ? null : [x, y];
}

// A box as an object {x0, y0, x1, y1} or a tuple [x0, y0, x1, y1], ordered so that the first
// corner is the lower left whichever way the sender wrote it.
export function readRect(value: unknown): PdfRect | null {
  const record = readRecord(value);
  const raw: unknown[] | null = record
    ? [record.x0, record.y0, record.x1, record.y1]
    : Array.isArray(value)
      ? value
      : null;
  if (raw?.length !== 4) return null;
  const [x0, y0, x1, y1] = raw.map(readNumber);
  if (x0 == null || y0 == null || x1 == null || y1 == null) return null;
  return [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)];
}

// The box that holds every corner of a four-point outline.
export function rectOfQuad(value: unknown): PdfRect | null {
  const points = readList(value).map(readPoint);
  if (points.length !== 4) return null;
  const xs: number[] = [];
  const ys: number[] = [];
  for (const point of points) {
    if (!point) return null;
    xs.push(point[0]);
    ys.push(point[1]);
  }
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}
