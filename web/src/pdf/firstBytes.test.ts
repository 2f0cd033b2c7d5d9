import { describe, expect, it } from 'vitest';

import { lastChunk, readFirstBytes } from './firstBytes';
import { RANGE_CHUNK_SIZE, WHOLE_FILE_LIMIT } from './rangePlan';

const PAST_END = new Error('editor_range_invalid:field=offset');

// A file of `length` bytes (byte i holds i % 251) behind the byte commands, which refuse a range
// reaching past the end; it records every call and how many were under way at once.
function fileOf(length: number) {
  const calls: [number, number][] = [];
  let running = 0;
  let mostAtOnce = 0;
  const read = async (start: number, end: number) => {
    calls.push([start, end]);
    running += 1;
    mostAtOnce = Math.max(mostAtOnce, running);
    await Promise.resolve();
    running -= 1;
    if (end >= length) throw PAST_END;
    const bytes = new Uint8Array(end - start + 1);
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = (start + i) % 251;
    return bytes;
  };
  const isPastEnd = (error: unknown) => error === PAST_END;
  return { deps: { read, isPastEnd }, calls, mostAtOnce: () => mostAtOnce };
}

describe('readFirstBytes', () => {
  it('reads a small file whole, proving the length told in the same round', async () => {
    const file = fileOf(1000);
    const first = await readFirstBytes(1000, file.deps);
    expect(first.length).toBe(1000);
    expect(first.initial.byteLength).toBe(1000);
    expect(first.tail).toBeNull();
    expect(file.calls).toEqual([
      [0, 999],
      [1000, 1000],
    ]);
    expect(file.mostAtOnce()).toBe(2);
  });

  it('reads the start and the last chunk of a large file at once', async () => {
    const length = WHOLE_FILE_LIMIT + 5 * RANGE_CHUNK_SIZE + 17;
    const file = fileOf(length);
    const first = await readFirstBytes(length, file.deps);
    expect(first.initial.byteLength).toBe(RANGE_CHUNK_SIZE);
    const tail = lastChunk(length);
    expect(tail.start % RANGE_CHUNK_SIZE).toBe(0);
    expect(first.tail?.begin).toBe(tail.start);
    expect(first.tail?.bytes.byteLength).toBe(17);
    expect(first.tail?.bytes[0]).toBe(tail.start % 251);
    expect(file.calls).toHaveLength(3);
    expect(file.mostAtOnce()).toBe(3);
  });

  it('finds the real length when the one told is wrong or missing', async () => {
    // told, real length
    const cases: [number | undefined, number][] = [
      [999, 1000], // an older, shorter revision's size
      [1001, 1000],
      [undefined, 1000],
      [0, 1000],
      [WHOLE_FILE_LIMIT + 1, WHOLE_FILE_LIMIT - 3], // told large, is small
      [100, WHOLE_FILE_LIMIT + 40], // told small, is large
    ];
    for (const [told, length] of cases) {
      const file = fileOf(length);
      const first = await readFirstBytes(told, file.deps);
      expect(first.length, `told ${told}`).toBe(length);
      expect(first.initial[first.initial.byteLength - 1], `told ${told}`).toBe(
        (first.initial.byteLength - 1) % 251,
      );
      expect(file.calls.length, `told ${told}`).toBeLessThanOrEqual(50);
    }
  });

  it('passes on a failure that is not the end of the file, and refuses an empty file', async () => {
    const broken = {
      read: async () => {
        throw new Error('sidecar_unavailable');
      },
      isPastEnd: () => false,
    };
    await expect(readFirstBytes(1000, broken)).rejects.toThrow('sidecar_unavailable');
    await expect(readFirstBytes(undefined, fileOf(0).deps)).rejects.toThrow('empty');
  });
});
