import { describe, expect, it } from 'vitest';
import { ON_TOP } from '../documents/stackingOrder';
import {
  colourOf,
  iconOperation,
  imageBox,
  imageOperation,
  readIconDrawing,
  readIconPage,
} from './pageObjects';

describe('images and icons for the page', () => {
  it('reads a page of icon hits and where the next one starts', () => {
    expect(
      readIconPage({
        items: [{ name: 'mdi:star', collectionName: 'Material Design Icons', license: 'CC0-1.0' }],
        nextOffset: 4,
        translatedTerms: [],
        unmappedChinese: false,
      }),
    ).toEqual({
      items: [{ name: 'mdi:star', collectionName: 'Material Design Icons', license: 'CC0-1.0' }],
      nextOffset: 4,
    });
    expect(readIconPage({ items: [{}], nextOffset: null })).toBeUndefined();
  });

  it('turns an icon drawing into SVG path data, leaving out a segment it cannot read', () => {
    const drawing = readIconDrawing({
      name: 'tabler:check',
      components: [
        {
          segments: [
            ['M', [0.2, 0.5]],
            ['L', [0.4, 0.7]],
            ['Q', [1, 1]],
            ['Z', []],
          ],
          fill: false,
          stroke: true,
          stroke_width: 0.08,
          even_odd: false,
        },
      ],
    });
    expect(drawing?.paths[0]).toEqual({
      d: 'M0.2 0.5 L0.4 0.7  Z',
      fill: false,
      stroke: true,
      strokeWidth: 0.08,
      evenOdd: false,
    });
  });

  it('sends colours as four parts and keeps an image’s proportions in its box', () => {
    expect(colourOf('#ff8000')).toEqual([1, 128 / 255, 0, 1]);
    expect(colourOf('red')).toEqual([0, 0, 0, 1]);
    expect(iconOperation(1, [0, 0, 10, 10], 'mdi:star', '#000000')).toMatchObject({
      operation: 'insert_icon',
      page: 1,
      iconName: 'mdi:star',
      stackingOrder: ON_TOP,
    });
    expect(imageOperation(0, [0, 0, 10, 10], 'a1').stackingOrder).toBe(ON_TOP);
    expect(imageBox(400, 200)).toEqual([160, 80]);
    expect(imageBox(0, 0)).toEqual([160, 160]);
  });
});
