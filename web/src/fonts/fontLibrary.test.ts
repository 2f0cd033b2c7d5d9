import { describe, expect, it } from 'vitest';
import type { FontAsset } from '../documents/fontAssets';
import {
  importedFont,
  isLibraryFont,
  matchingSystemFonts,
  readDeletedFonts,
  readFontDeletion,
  readSystemFonts,
  type SystemFont,
} from './fontLibrary';

const local = (n: string, displayName: string, aliases: string[] = []): FontAsset => ({
  assetId: `font-local-${n.repeat(64)}`,
  family: displayName,
  displayName,
  source: 'local',
  aliases,
  cjkPreferred: true,
  category: 'other',
  embeddingAllowed: true,
});
const builtin: FontAsset = {
  assetId: 'font-noto-sans-cjk-sc',
  family: 'Noto Sans CJK SC',
  displayName: 'Noto Sans CJK SC',
  source: 'native',
  aliases: [],
  cjkPreferred: true,
  category: 'hei',
  embeddingAllowed: true,
};
const candidate = (displayName: string): SystemFont => ({
  fontId: `system-${displayName}`,
  family: displayName,
  displayName,
  aliases: [],
  cjkPreferred: false,
});

describe('the font library', () => {
  it('reads the installed fonts, refusing a candidate without an id', () => {
    expect(readSystemFonts([{ fontId: 'system-1', displayName: 'DejaVuSans' }])).toEqual([
      {
        fontId: 'system-1',
        family: '',
        displayName: 'DejaVuSans',
        aliases: [],
        cjkPreferred: false,
      },
    ]);
    expect(readSystemFonts([{ displayName: 'x' }])).toBeUndefined();
    expect(readSystemFonts({ fonts: [] })).toBeUndefined();
  });

  it('reads what a deletion did and what a reference change deleted', () => {
    expect(readFontDeletion({ status: 'deferred' })).toBe('deferred');
    expect(readFontDeletion({ status: 'gone' })).toBeUndefined();
    expect(readDeletedFonts({ deletedAssetIds: ['a'] })).toEqual(['a']);
    expect(readDeletedFonts({})).toBeUndefined();
  });

  it('tells imported fonts from the built-in one', () => {
    expect(isLibraryFont(local('a', 'A').assetId)).toBe(true);
    expect(isLibraryFont(builtin.assetId)).toBe(false);
    expect(isLibraryFont('font-local-12')).toBe(false);
  });

  it('finds installed fonts by any of their names, a page at a time', () => {
    const fonts = [candidate('DejaVuSans'), candidate('DejaVuSerif'), candidate('NotoSansCJK')];
    expect(matchingSystemFonts(fonts, 'dejavu', 1)).toEqual({ shown: [fonts[0]], more: 1 });
    expect(matchingSystemFonts(fonts, '  ', 5).shown).toHaveLength(3);
  });

  it('names the font an import added, or the one named as the imported candidate', () => {
    const before = [builtin, local('a', 'A')];
    const added = local('b', 'DejaVu Sans', ['DejaVuSans']);
    expect(importedFont(before, [...before, added])).toEqual(added);
    expect(importedFont([...before, added], [...before, added], candidate('DejaVuSans'))).toEqual(
      added,
    );
    expect(importedFont(before, before, candidate('Missing'))).toBeNull();
  });
});
