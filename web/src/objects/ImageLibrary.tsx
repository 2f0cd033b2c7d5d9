// The run's image library: images imported from files (remembered by the file they came from,
// which is what a draft calls them), one chosen to be placed into a box of a page or exported as
// a PNG file.
import { Download, ImagePlus } from 'lucide-react';
import { useState } from 'react';
import { chooseFileToOpen, chooseFileToSave } from '../bridge/fileDialogs';
import { readNumber, readRecord } from '../bridge/replyReader';
import { baseName } from '../shared/baseName';
import { ImageTile } from './ImageTile';
import { imageDraft } from './objectDrafts';
import type { ObjectsPartProps } from './objectsPanelProps';
import {
  IMAGE_FILE_FILTERS,
  PNG_FILE_FILTERS,
  imageBox,
  imageOperation,
  readImageAsset,
  type ImageAsset,
} from './pageObjects';

const readExport = (reply: unknown) => readNumber(readRecord(reply)?.fileSize) ?? undefined;

export function ImageLibrary({ panel, action, candidate, blocked, onNote }: ObjectsPartProps) {
  const { onPlace } = panel;
  const [images, setImages] = useState<ImageAsset[]>([]);
  // The files the library's images were imported from, by asset id.
  const [imageNames, setImageNames] = useState<Record<string, string>>({});
  const [chosenImage, setChosenImage] = useState<string | null>(null);
  const busy = action.busy;

  async function importImage() {
    onNote(null);
    const path = await chooseFileToOpen('导入图片', IMAGE_FILE_FILTERS).catch((e: unknown) => {
      action.setError(e);
      return null;
    });
    if (path === null) return;
    const asset = await action.run('editor_import_image_file', readImageAsset, {
      imagePath: path,
    });
    if (!asset) return;
    setImages((known) => [asset, ...known.filter((a) => a.assetId !== asset.assetId)]);
    setImageNames((known) => ({ ...known, [asset.assetId]: baseName(path) }));
    setChosenImage(asset.assetId);
  }

  async function exportImage(asset: ImageAsset) {
    onNote(null);
    const path = await chooseFileToSave('导出图片', PNG_FILE_FILTERS, 'image.png').catch(
      (e: unknown) => {
        action.setError(e);
        return null;
      },
    );
    if (path === null) return;
    const size = await action.run('editor_export_image_asset', readExport, {
      assetId: asset.assetId,
      outputPath: path,
    });
    if (size !== undefined) onNote(`已导出图片（${size} 字节）。`);
  }

  function placeImage(asset: ImageAsset) {
    onPlace({
      prompt: '在页面上点击或拖动，放置图片',
      size: imageBox(asset.width, asset.height),
      onPlaced: (at) => {
        onPlace(null);
        const name = imageNames[asset.assetId] ?? `${asset.width} × ${asset.height} 的图片`;
        const label = `在第 ${at.pageIndex + 1} 页放置图片“${name}”`;
        const image = { assetId: asset.assetId, name };
        void candidate.preview(
          [imageOperation(at.pageIndex, at.rect, asset.assetId)],
          label,
          imageDraft(at.pageIndex, at.rect, image, label, Date.now()),
        );
      },
      onCancel: () => onPlace(null),
    });
  }

  const image = images.find((a) => a.assetId === chosenImage) ?? null;
  return (
    <>
      <div className="panel__header">
        <h4 className="panel__subtitle">图片库</h4>
        <button
          type="button"
          className="panel__button"
          data-action="image-import"
          disabled={busy}
          onClick={() => void importImage()}
        >
          <ImagePlus size={14} /> 导入图片
        </button>
      </div>
      {images.length === 0 && <p className="panel__muted">导入 PNG 或 JPEG 图片后可放到页面上。</p>}
      <ul className="object-panel__grid" data-image-library="">
        {images.map((asset) => (
          <ImageTile
            key={asset.assetId}
            asset={asset}
            selected={asset.assetId === chosenImage}
            onSelect={() => setChosenImage(asset.assetId)}
          />
        ))}
      </ul>
      {image && (
        <div className="panel__actions">
          <button
            type="button"
            className="panel__button"
            data-action="image-place"
            disabled={blocked}
            onClick={() => placeImage(image)}
          >
            放到页面上
          </button>
          <button
            type="button"
            className="panel__button"
            data-action="image-export"
            disabled={busy}
            onClick={() => void exportImage(image)}
          >
            <Download size={14} /> 导出 PNG
          </button>
        </div>
      )}
    </>
  );
}
