// The bytes pdf.js needs before it can start on a document, read in one round of concurrent calls
// rather than one after the other: the start of the file (all of it when it is small), its last
// chunk (where the cross-reference data is found first) and a one-byte probe just past the length
// the caller was told, which proves that length right. Only when that length turns out wrong is
// the length found by probing and the start read again.
import { probeByteLength } from './byteLength';
import type { ByteRange } from './rangePlan';
import { RANGE_CHUNK_SIZE, WHOLE_FILE_LIMIT, initialRange } from './rangePlan';

export interface FirstBytes {
  length: number;
  // The start of the file: all of it when it is at most the whole-file limit.
  initial: Uint8Array;
  // The file's last chunk (on a chunk boundary, as pdf.js asks for it), for a file read by ranges.
  tail: { begin: number; bytes: Uint8Array } | null;
}

export interface FirstBytesDeps {
  // Reads the inclusive range [start, end]; rejects when it cannot.
  read: (start: number, end: number) => Promise<Uint8Array>;
  // Whether a read's failure says the range lay past the end of the file.
  isPastEnd: (error: unknown) => boolean;
}

// The chunk of a file of `length` bytes that holds its last byte, as pdf.js would ask for it.
export function lastChunk(length: number, chunkSize = RANGE_CHUNK_SIZE): ByteRange {
  return { start: Math.floor((length - 1) / chunkSize) * chunkSize, end: length - 1 };
}

async function exists(deps: FirstBytesDeps, offset: number): Promise<boolean> {
  try {
    await deps.read(offset, offset);
    return true;
  } catch (error) {
    if (deps.isPastEnd(error)) return false;
    throw error;
  }
}

async function readExactly(deps: FirstBytesDeps, range: ByteRange): Promise<Uint8Array | null> {
  try {
    const bytes = await deps.read(range.start, range.end);
    return bytes.byteLength === range.end - range.start + 1 ? bytes : null;
  } catch (error) {
    if (deps.isPastEnd(error)) return null;
    throw error;
  }
}

async function readAt(deps: FirstBytesDeps, length: number): Promise<FirstBytes | null> {
  const start = initialRange(length);
  if (!start) return null;
  const byRanges = length > WHOLE_FILE_LIMIT;
  const tailRange = byRanges ? lastChunk(length) : null;
  const [initial, tail, beyond] = await Promise.all([
    readExactly(deps, start),
    tailRange ? readExactly(deps, tailRange) : Promise.resolve(null),
    exists(deps, length),
  ]);
  // The start (or the tail) ends at the file's last byte, and nothing lies past it.
  if (!initial || beyond || (tailRange && !tail)) return null;
  return {
    length,
    initial,
    tail: tailRange && tail ? { begin: tailRange.start, bytes: tail } : null,
  };
}

export async function readFirstBytes(
  told: number | undefined,
  deps: FirstBytesDeps,
): Promise<FirstBytes> {
  if (told !== undefined && Number.isSafeInteger(told) && told > 0) {
    const read = await readAt(deps, told);
    if (read) return read;
  }
  const length = await probeByteLength((offset) => exists(deps, offset));
  const read = await readAt(deps, length);
  if (!read) throw new Error(length === 0 ? 'the PDF is empty' : 'the PDF changed while read');
  return read;
}
