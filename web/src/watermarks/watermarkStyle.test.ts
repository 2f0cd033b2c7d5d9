import { describe, expect, it } from 'vitest';
import { readWatermarkPages, readWatermarkTemplates } from './watermarkAddition';
import {
  additionPreviewArgs,
  chosenPageIds,
  colorHex,
  colorOfHex,
  imageStyle,
  mmToPoints,
  pointsToMm,
  readWatermarkStyle,
  startingStyle,
  styleProblem,
  type WatermarkPage,
} from './watermarkStyle';

const pages: WatermarkPage[] = [1, 2, 3, 4, 5].map((page) => ({
  pageId: `page-${page}`,
  page,
  width: 595,
  height: 842,
}));

describe('watermark style', () => {
  it('starts as a grey text mark with every key the engine requires', () => {
    const style = startingStyle();
    expect(Object.keys(style).sort()).toEqual(
      [
        'angle',
        'asset_id',
        'color',
        'density',
        'font_asset_id',
        'font_size',
        'gap_x',
        'gap_y',
        'horizontal',
        'image_width',
        'kind',
        'layer',
        'layout',
        'offset_x',
        'offset_y',
        'opacity',
        'schema',
        'size_mode',
        'text',
        'underline',
        'vertical',
        'width_ratio',
      ].sort(),
    );
    expect(style).toMatchObject({ kind: 'text', asset_id: null, schema: 'watermark_style/1' });
    expect(pointsToMm(style.gap_x)).toBe(40);
    expect(pointsToMm(style.gap_y)).toBe(30);
  });

  it('shows lengths in millimetres and colours as #rrggbb', () => {
    expect(mmToPoints(25.4)).toBeCloseTo(72);
    expect(pointsToMm(72)).toBe(25.4);
    expect(colorHex([0.5, 0.5, 0.5])).toBe('#808080');
    expect(colorHex([1, 0, 2])).toBe('#ff00ff');
    expect(colorOfHex('#ff0080')).toEqual([1, 0, 128 / 255]);
    expect(colorOfHex('red')).toBeNull();
  });

  it('makes an image mark a fifth of the page wide, of an A4 page when the width is unknown', () => {
    expect(imageStyle(startingStyle(), 'image-local-1', 500)).toMatchObject({
      kind: 'image',
      asset_id: 'image-local-1',
      image_width: 100,
    });
    expect(imageStyle(startingStyle(), 'image-local-1', null).image_width).toBe(119);
  });

  it('reads a stored style back whole, or not at all', () => {
    const style = startingStyle();
    expect(readWatermarkStyle(JSON.parse(JSON.stringify(style)))).toEqual(style);
    const { asset_id: _dropped, ...withoutAsset } = style;
    expect(readWatermarkStyle(withoutAsset)).toEqual(style);
    expect(readWatermarkStyle({ ...style, asset_id: 'image-1' })?.asset_id).toBe('image-1');
    expect(readWatermarkStyle({ ...style, layout: 'spiral' })).toBeNull();
    expect(readWatermarkStyle({ ...style, color: [1, 0] })).toBeNull();
    expect(readWatermarkStyle({ ...style, opacity: '0.5' })).toBeNull();
    expect(readWatermarkStyle({ ...style, asset_id: 5 })).toBeNull();
  });

  it('says what stands in the way of a preview', () => {
    const style = startingStyle();
    expect(styleProblem(style)).toBeNull();
    expect(styleProblem({ ...style, text: '  ' })).not.toBeNull();
    expect(styleProblem({ ...style, kind: 'image' })).not.toBeNull();
    expect(
      styleProblem({ ...style, size_mode: 'page_width_ratio', width_ratio: 0 }),
    ).not.toBeNull();
    expect(styleProblem({ ...style, font_size: 0 })).not.toBeNull();
  });
});

describe('the pages a watermark goes on', () => {
  it.each([
    ['all', '', 0, ['page-1', 'page-2', 'page-3', 'page-4', 'page-5']],
    ['current', '', 2, ['page-3']],
    ['odd', '', 0, ['page-1', 'page-3', 'page-5']],
    ['even', '', 0, ['page-2', 'page-4']],
    ['typed', '5, 1-2', 0, ['page-1', 'page-2', 'page-5']],
  ] as const)('%s (%s) on page %i names %o', (choice, typed, current, expected) => {
    expect(chosenPageIds(choice, typed, pages, current)).toEqual({ pageIds: expected });
  });

  it('refuses a typed page past the end and a choice that names no page', () => {
    expect(chosenPageIds('typed', '6', pages, 0)).toHaveProperty('problem');
    expect(chosenPageIds('even', '', pages.slice(0, 1), 0)).toHaveProperty('problem');
  });

  it('adds the mark as an edit of the listed pages under the settings group', () => {
    const style = startingStyle();
    expect(additionPreviewArgs('s1', 'r1', 'g1', ['page-2'], style)).toEqual({
      sessionId: 's1',
      request: {
        operations: [
          {
            operation: 'add_watermark',
            expectedRevision: 'r1',
            groupId: 'g1',
            pageIds: ['page-2'],
            watermarkStyle: style,
          },
        ],
      },
    });
  });
});

describe('watermark addition replies', () => {
  it('reads the pages, leaving out one it cannot name', () => {
    const reply = {
      pages: [
        { pageId: 'page-1', page: 1, width: 595, height: 842 },
        { page: 2, width: 595, height: 842 },
      ],
    };
    expect(readWatermarkPages(reply)).toEqual([
      { pageId: 'page-1', page: 1, width: 595, height: 842 },
    ]);
    expect(readWatermarkPages({})).toBeUndefined();
  });

  it('reads the templates, leaving out one whose style does not read', () => {
    const style = startingStyle();
    const reply = {
      items: [
        { id: 't1', version: '2', name: '草稿', style },
        { id: 't2', version: '1', name: '坏的', style: { ...style, schema: 'other' } },
      ],
    };
    expect(readWatermarkTemplates(reply)).toEqual([
      { id: 't1', version: '2', name: '草稿', style },
    ]);
    expect(readWatermarkTemplates({})).toEqual([]);
  });
});
