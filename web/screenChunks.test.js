import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { chunkListProblems, readChunkList } from './screenChunks';

describe('the list of script chunks', () => {
  const folder = mkdtempSync(join(tmpdir(), 'chunks-'));
  const file = join(folder, 'chunks.txt');
  writeFileSync(file, '# a comment\nchunks/a.js\n\nchunks/b.js   # why\nchunks/c.js SWITCH\n');

  it('names a switched chunk only for a build with its switch on', () => {
    expect(readChunkList(file, {})).toEqual(['chunks/a.js', 'chunks/b.js']);
    expect(readChunkList(file, { SWITCH: '0' })).toEqual(['chunks/a.js', 'chunks/b.js']);
    expect(readChunkList(file, { SWITCH: '1' })).toEqual([
      'chunks/a.js',
      'chunks/b.js',
      'chunks/c.js',
    ]);
  });

  it('tells a chunk written but not listed, and one listed but not written', () => {
    expect(
      chunkListProblems(['chunks/a.js', 'chunks/b.js'], ['chunks/b.js', 'chunks/a.js']),
    ).toEqual([]);
    expect(
      chunkListProblems(['chunks/a.js', 'chunks/new.js'], ['chunks/a.js', 'chunks/gone.js']),
    ).toEqual([
      'chunks/new.js is written but not listed in chunks.txt',
      'chunks/gone.js is listed in chunks.txt but not written',
    ]);
  });
});
