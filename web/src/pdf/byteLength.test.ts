import { describe, expect, it } from 'vitest';

import { checkedByteLength, isPastEndCode, probeByteLength } from './byteLength';

function fileOf(length: number) {
  const asked: number[] = [];
  const exists = async (offset: number) => {
    asked.push(offset);
    return offset < length;
  };
  return { exists, asked };
}

describe('probeByteLength', () => {
  it('finds the length of files around the probe steps', async () => {
    for (const length of [0, 1, 2, 65_535, 65_536, 65_537, 1_000_003, 300 * 1024 * 1024]) {
      const file = fileOf(length);
      expect(await probeByteLength(file.exists), String(length)).toBe(length);
      expect(file.asked.length).toBeLessThanOrEqual(2 * Math.log2(Math.max(length, 2)) + 20);
    }
  });

  it('passes on a failure that is not the end of the file', async () => {
    const broken = async (offset: number) => {
      if (offset > 0) throw new Error('sidecar_unavailable');
      return true;
    };
    await expect(probeByteLength(broken)).rejects.toThrow('sidecar_unavailable');
  });

  it('takes a size it was told only when the file ends there', async () => {
    const cases: [number | undefined, number, number][] = [
      // told, real length, asked reads at most
      [1000, 1000, 2],
      [999, 1000, 40], // an older, shorter revision's size
      [1001, 1000, 40],
      [undefined, 1000, 40],
      [0, 1000, 40],
    ];
    for (const [told, length, most] of cases) {
      const file = fileOf(length);
      expect(await checkedByteLength(told, file.exists), `told ${told}`).toBe(length);
      expect(file.asked.length).toBeLessThanOrEqual(most);
    }
  });

  it('tells a refusal past the end from other failures', () => {
    expect(isPastEndCode('editor_range_invalid:field=offset')).toBe(true);
    expect(isPastEndCode('sidecar_range_invalid')).toBe(true);
    expect(isPastEndCode('editor_pdf_range_invalid')).toBe(false);
    expect(isPastEndCode('editor_revision_not_found')).toBe(false);
  });
});
