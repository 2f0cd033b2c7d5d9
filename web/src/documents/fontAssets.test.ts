import { describe, expect, it } from 'vitest';
import { fontLabel, readFontAssets } from './fontAssets';

describe('font assets', () => {
  it('reads the library, leaving out entries without an asset id', () => {
    const fonts = [
      {
        assetId: 'f1',
        family: 'Noto',
        displayName: 'Noto Sans',
        source: 'local',
        aliases: ['NotoSans', 3],
      },
      { family: 'x' },
      { assetId: 'f2' },
    ];
    const read = readFontAssets(fonts);
    expect(read).toEqual([
      {
        assetId: 'f1',
        family: 'Noto',
        displayName: 'Noto Sans',
        source: 'local',
        aliases: ['NotoSans'],
      },
      { assetId: 'f2', family: '', displayName: '', source: 'native', aliases: [] },
    ]);
    expect(read?.map(fontLabel)).toEqual(['Noto Sans', 'f2']);
  });

  it.each([[{ fonts: [] }], [null], [['not a record']]])('refuses %j', (reply) => {
    expect(readFontAssets(reply)).toBeUndefined();
  });
});
