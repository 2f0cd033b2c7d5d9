// The library images a draft uses, checked before it is made again: the image library lives as
// long as the program's run, so after a restart an image a draft names may be gone. Such an image
// is named to the user, who picks its file again; because an asset's id is the digest of its
// bytes, the file picked is taken only when it imports as the very image the draft had.
import type { ImageRef } from './draftKinds';
import { errorCode } from '../errors/errorCode';

// The images of `images` that the library no longer holds, as `read` (which reads an asset's
// bytes) finds them; any other failure of a read is thrown.
export async function missingImages(
  images: readonly ImageRef[],
  read: (assetId: string) => Promise<unknown>,
): Promise<ImageRef[]> {
  const missing: ImageRef[] = [];
  for (const image of images) {
    try {
      await read(image.assetId);
    } catch (error) {
      if (errorCode(error) !== 'editor_asset_not_found') throw error;
      missing.push(image);
    }
  }
  return missing;
}

// What is said of an image picked again: nothing when it is the one wanted, else why it is not
// taken.
export function reattachProblem(
  wanted: ImageRef,
  importedAssetId: string,
  fileName: string,
): string | null {
  if (importedAssetId === wanted.assetId) return null;
  return `所选的文件“${fileName}”不是草稿中的图片“${wanted.name}”，未采用。`;
}

export function missingImagesText(missing: readonly ImageRef[]): string {
  const names = missing.map((image) => `“${image.name}”`).join('、');
  return `图片${names}已不在图片库中，请重新选择它的文件。`;
}
