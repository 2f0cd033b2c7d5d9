import { describe, expect, it } from 'vitest';

import { isPastEndCode, probeByteLength } from './byteLength';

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

  it('tells a refusal past the end from other failures', () => {
    expect(isPastEndCode('editor_range_invalid:field=offset')).toBe(true);
    expect(isPastEndCode('sidecar_range_invalid')).toBe(true);
    expect(isPastEndCode('editor_pdf_range_invalid')).toBe(false);
    expect(isPastEndCode('editor_revision_not_found')).toBe(false);
  });
});
