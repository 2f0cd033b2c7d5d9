// The options of a font picker for writing text: the fonts that can write, in their groups.
import { fontLabel, writingFontGroups, type FontAsset } from '../documents/fontAssets';

export function FontOptions({ fonts }: { fonts: readonly FontAsset[] }) {
  return (
    <>
      {writingFontGroups(fonts).map((group) => (
        <optgroup key={group.label} label={group.label}>
          {group.fonts.map((font) => (
            <option key={font.assetId} value={font.assetId}>
              {fontLabel(font)}
            </option>
          ))}
        </optgroup>
      ))}
    </>
  );
}
