// The images of the current page, listed in the sources panel: each shown on the page on
// request and turned into an image asset of the library.
import { useEffect, useState } from 'react';
import { Image } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from './callOutcome';
import { readImageAsset, readPageImages, type ImageAsset, type PageImage } from './pageImages';
import type { PagePanelProps } from './panelProps';
import { useCommandAction } from './useCommandAction';
import { useLatest } from './useLatest';
import './panels.css';

export function PageImages({ doc, call, pageIndex, onHighlights }: PagePanelProps) {
  const caller = useLatest(call);
  const extraction = useCommandAction(call);
  const [images, setImages] = useState<PageImage[]>([]);
  const [assets, setAssets] = useState<Record<string, ImageAsset>>({});
  const [loadError, setLoadError] = useState<unknown>(null);

  useEffect(() => {
    let live = true;
    setImages([]);
    setAssets({});
    setLoadError(null);
    const args = { sessionId: doc.sessionId, page: pageIndex };
    void outcomeOf(caller.current('editor_page', readPageImages, args)).then((o) => {
      if (!live || o === null) return;
      if (o.ok) setImages(o.value);
      else setLoadError(o.error);
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId, pageIndex]);

  async function extract(image: PageImage) {
    const asset = await extraction.run('editor_source_image_asset', readImageAsset, {
      sessionId: doc.sessionId,
      elementId: image.elementId,
    });
    if (asset) setAssets((known) => ({ ...known, [image.elementId]: asset }));
  }

  const error: unknown = extraction.error ?? loadError;
  if (images.length === 0 && error == null) return null;
  return (
    <div className="sources-panel__images">
      <h4 className="panel__subtitle">图片</h4>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      <ul className="sources-panel__list">
        {images.map((image, i) => {
          const asset = assets[image.elementId];
          return (
            <li key={image.elementId} className="sources-panel__image">
              <button
                type="button"
                className="panel__row-button"
                onClick={() => onHighlights(image.rect ? [{ pageIndex, rects: [image.rect] }] : [])}
              >
                <Image size={14} /> 图片 {i + 1}
                {image.pixelWidth !== null && (
                  <span className="panel__muted">
                    {' '}
                    {image.pixelWidth} × {image.pixelHeight} 像素
                  </span>
                )}
              </button>
              {asset ? (
                <span className="panel__muted">
                  已加入图片库（{asset.width} × {asset.height}）
                </span>
              ) : (
                <button
                  type="button"
                  className="panel__button"
                  disabled={extraction.busy}
                  onClick={() => void extract(image)}
                >
                  加入图片库
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
