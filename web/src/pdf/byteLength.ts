// The length of a PDF whose size the caller does not know. The byte commands refuse a range that
// reaches past the end, so the length is the first offset whose one-byte read is refused: found
// by doubling, then halving.

// True when the byte at `offset` exists, false when the read was refused as past the end; any
// other failure rejects.
export type ByteProbe = (offset: number) => Promise<boolean>;

const FIRST_STEP = 64 * 1024;
// No file the shell serves is this large; a probe that keeps answering is not believed past it.
const LARGEST = 2 ** 40;

export async function probeByteLength(exists: ByteProbe): Promise<number> {
  if (!(await exists(0))) return 0;
  let present = 0; // known to exist
  let absent = FIRST_STEP; // not yet known to be absent
  while (await exists(absent)) {
    present = absent;
    absent *= 2;
    if (absent > LARGEST) throw new Error('the file does not end');
  }
  while (absent - present > 1) {
    const middle = present + Math.floor((absent - present) / 2);
    if (await exists(middle)) present = middle;
    else absent = middle;
  }
  return present + 1;
}

// Whether a byte command's error code says the range lay past the end of the file.
export function isPastEndCode(code: string): boolean {
  const head = code.split(':', 1)[0];
  return head === 'editor_range_invalid' || head === 'sidecar_range_invalid';
}
