// One font of the library, its name written in the font itself once the web view has it.
import { Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { fontLabel, type FontAsset } from '../documents/fontAssets';
import { isLibraryFont } from './fontLibrary';
import { loadWebFont } from '../shared/webFonts';

export function FontRow(props: { font: FontAsset; busy: boolean; onDelete: () => void }) {
  const { font } = props;
  const [family, setFamily] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    if (isLibraryFont(font.assetId)) {
      void loadWebFont(font.assetId).then((loaded) => {
        if (live) setFamily(loaded);
      });
    }
    return () => {
      live = false;
    };
  }, [font.assetId]);
  const local = isLibraryFont(font.assetId);
  return (
    <li className="fonts-panel__font" data-font-asset={font.assetId}>
      <span
        className="fonts-panel__name"
        style={family ? { fontFamily: `"${family}", var(--font-ui)` } : undefined}
        title={font.family}
      >
        {fontLabel(font)}
      </span>
      <span className="panel__muted">{local ? '已导入' : '内置'}</span>
      {local && (
        <button
          type="button"
          className="panel__icon-button"
          title={`删除 ${fontLabel(font)}`}
          data-action="font-delete"
          disabled={props.busy}
          onClick={props.onDelete}
        >
          <Trash2 size={14} />
        </button>
      )}
    </li>
  );
}
