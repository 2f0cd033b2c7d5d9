import { describe, expect, it } from 'vitest';
import { fontLabel, readFontAssets, writingFontGroups, type FontAsset } from './fontAssets';

describe('font assets', () => {
  it('reads the library, leaving out entries without an asset id', () => {
    const fonts = [
      {
        assetId: 'f1',
        family: 'Noto',
        displayName: 'Noto Sans',
        source: 'local',
        aliases: ['NotoSans', 3],
        cjkPreferred: true,
        category: 'hei',
        embeddingAllowed: true,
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
        cjkPreferred: true,
        category: 'hei',
        embeddingAllowed: true,
      },
      {
        assetId: 'f2',
        family: '',
        displayName: '',
        source: 'native',
        aliases: [],
        cjkPreferred: false,
        category: 'other',
        embeddingAllowed: false,
      },
    ]);
    expect(read?.map(fontLabel)).toEqual(['Noto Sans', 'f2']);
  });

  it.each([[{ fonts: [] }], [null], [['not a record']]])('refuses %j', (reply) => {
    expect(readFontAssets(reply)).toBeUndefined();
  });

  it('groups the fonts that can write by script, category and source, leaving out the others', () => {
    const font = (assetId: string, more: Partial<FontAsset>): FontAsset => ({
      assetId,
      family: assetId,
      displayName: '',
      source: 'native',
      aliases: [],
      cjkPreferred: false,
      category: 'other',
      embeddingAllowed: true,
      ...more,
    });
    const groups = writingFontGroups([
      font('latin', {}),
      font('kai-imported', { cjkPreferred: true, category: 'kai', source: 'local' }),
      font('locked', { cjkPreferred: true, category: 'song', embeddingAllowed: false }),
      font('hei', { cjkPreferred: true, category: 'hei' }),
      font('kai', { cjkPreferred: true, category: 'kai' }),
      font('kai-2', { cjkPreferred: true, category: 'kai' }),
      font('odd', { cjkPreferred: true, category: 'brush' }),
      font('other', { cjkPreferred: true }),
    ]);
    expect(groups.map((g) => [g.label, g.fonts.map((f) => f.assetId)])).toEqual([
      ['中文 · 黑体 · 内置', ['hei']],
      ['中文 · 楷体 · 内置', ['kai', 'kai-2']],
      ['中文 · 楷体 · 已导入', ['kai-imported']],
      ['中文 · 其他 · 内置', ['odd', 'other']],
      ['西文 · 其他 · 内置', ['latin']],
    ]);
  });
});
