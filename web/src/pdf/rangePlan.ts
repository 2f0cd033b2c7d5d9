// How the page view reads a PDF through the byte commands: which inclusive ranges to ask for.
// pdf.js asks for [begin, end) spans made of whole chunks; the commands take inclusive ends and
// are best kept to a bounded size, so a long span is read in slices cut on chunk boundaries and
// handed to pdf.js joined again (it takes exactly one answer per span).

export interface ByteRange {
  start: number; // first byte
  end: number; // last byte, inclusive
}

// The chunk size pdf.js is told to use: large enough that a page rarely needs more than a few
// calls, small enough that the first page of a large file shows quickly.
export const RANGE_CHUNK_SIZE = 256 * 1024;

// A file up to this size is read whole in one call before pdf.js starts; a larger one starts with
// its first chunk and the rest is read as pdf.js asks for it. One call of some megabytes costs
// little more than one of a chunk, while pdf.js reading a long document by ranges waits for one
// call after another: before it answers at all it walks the page tree to the last page, which in
// a flat tree means every page's dictionary, spread over the whole file.
export const WHOLE_FILE_LIMIT = 16 * 1024 * 1024;

// The most one call asks for.
export const MAX_READ_BYTES = 16 * RANGE_CHUNK_SIZE;

// The inclusive ranges that cover [begin, end) of a file of `length` bytes, each at most
// `maxBytes` long (rounded down to whole chunks) and starting on a chunk boundary after the
// first. A span past the end is cut at the end; an empty span needs no call.
export function planRangeReads(
  begin: number,
  end: number,
  length: number,
  chunkSize = RANGE_CHUNK_SIZE,
  maxBytes = MAX_READ_BYTES,
): ByteRange[] {
  const stop = Math.min(end, length);
  if (!(begin >= 0) || begin >= stop) return [];
  const slice = Math.max(chunkSize, Math.floor(maxBytes / chunkSize) * chunkSize);
  const ranges: ByteRange[] = [];
  let start = begin;
  while (start < stop) {
    const boundary = (Math.floor(start / slice) + 1) * slice;
    const next = Math.min(boundary, stop);
    ranges.push({ start, end: next - 1 });
    start = next;
  }
  return ranges;
}

// The range read before pdf.js starts: the whole file when it is small, else its first chunk.
export function initialRange(length: number, wholeFileLimit = WHOLE_FILE_LIMIT): ByteRange | null {
  if (length <= 0) return null;
  const end = length <= wholeFileLimit ? length : Math.min(length, RANGE_CHUNK_SIZE);
  return { start: 0, end: end - 1 };
}
