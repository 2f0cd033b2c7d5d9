// A library image shown from its bytes; the object URL goes with the tile.
import { ImagePlus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { invokeBytes } from '../bridge/bridge';
import type { ImageAsset } from './pageObjects';

export function ImageTile(props: { asset: ImageAsset; selected: boolean; onSelect: () => void }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let made: string | null = null;
    let live = true;
    void invokeBytes('editor_image_bytes', { assetId: props.asset.assetId }).then(
      (bytes) => {
        if (!live) return;
        made = URL.createObjectURL(new Blob([bytes]));
        setUrl(made);
      },
      () => undefined, // the tile shows the size alone
    );
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [props.asset.assetId]);
  return (
    <li>
      <button
        type="button"
        className={'object-panel__tile' + (props.selected ? ' object-panel__tile--selected' : '')}
        data-image-asset={props.asset.assetId}
        onClick={props.onSelect}
      >
        {url ? <img src={url} alt="" /> : <ImagePlus size={40} aria-hidden />}
        <span>
          {props.asset.width} × {props.asset.height}
        </span>
      </button>
    </li>
  );
}
