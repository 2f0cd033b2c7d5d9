import { describe, expect, it } from 'vitest';
import { readImageAsset, readPageImages } from './pageImages';

describe('page images', () => {
  it('lists the images of a page model with their box and pixel size', () => {
    const page = {
      revision: 'r',
      page: {
        editable_images: [
          {
            element_id: 'img-1',
            bbox: { x0: 10, y0: 20, x1: 110, y1: 70 },
            pixel_width: 200,
            pixel_height: 100,
          },
          { bbox: { x0: 0, y0: 0, x1: 1, y1: 1 } },
          { element_id: 'img-2', bbox: [5, 5, 1, 1] },
        ],
      },
    };
    expect(readPageImages(page)).toEqual([
      { elementId: 'img-1', rect: [10, 20, 110, 70], pixelWidth: 200, pixelHeight: 100 },
      { elementId: 'img-2', rect: [1, 1, 5, 5], pixelWidth: null, pixelHeight: null },
    ]);
    expect(readPageImages({ page: {} })).toEqual([]);
    expect(readPageImages({ revision: 'r' })).toBeUndefined();
  });

  it.each([
    [
      { assetId: 'a', width: 2, height: 3 },
      { assetId: 'a', width: 2, height: 3 },
    ],
    [{ assetId: 'a', width: 2 }, undefined],
    [{ assetId: '', width: 2, height: 3 }, undefined],
  ])('reads the asset %j', (reply, asset) => {
    expect(readImageAsset(reply)).toEqual(asset);
  });
});
