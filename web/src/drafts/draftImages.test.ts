import { describe, expect, it } from 'vitest';
import { CommandError } from '../bridge/bridge';
import { missingImages, reattachProblem } from './draftImages';

const logo = { assetId: `image-local-${'a'.repeat(64)}`, name: 'logo.png' };
const seal = { assetId: `image-local-${'b'.repeat(64)}`, name: 'seal.png' };

describe('draft images', () => {
  it('names the images the library no longer holds', async () => {
    const read = async (assetId: string) => {
      if (assetId === seal.assetId)
        throw new CommandError('editor_image_bytes', 'editor_asset_not_found');
      return new ArrayBuffer(8);
    };
    expect(await missingImages([logo, seal], read)).toEqual([seal]);
    expect(await missingImages([], read)).toEqual([]);
  });

  it('lets any other failure through rather than calling the image gone', async () => {
    const read = async () => {
      throw new CommandError('editor_image_bytes', 'sidecar_unavailable');
    };
    await expect(missingImages([logo], read)).rejects.toThrow('sidecar_unavailable');
  });

  it('takes a file picked again only when it is the same image', () => {
    expect(reattachProblem(logo, logo.assetId, 'logo-copy.png')).toBeNull();
    expect(reattachProblem(logo, seal.assetId, 'other.png')).toBe(
      '所选的文件“other.png”不是草稿中的图片“logo.png”，未采用。',
    );
  });
});
