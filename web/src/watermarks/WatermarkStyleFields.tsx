// The settings of one watermark: a text (its font, size, colour) or an image (its width), its
// size by points or by a share of the page width, opacity and rotation, one mark or a tiled
// pattern, where it sits on the page and whether it lies over or under the page's content.
// Lengths are shown in millimetres and kept in points.
import type { FontAsset } from '../documents/fontAssets';
import { StyleKindFields } from './StyleKindFields';
import { StyleLayoutFields } from './StyleLayoutFields';
import { StyleSizeFields } from './StyleSizeFields';
import type { WatermarkStyle } from './watermarkStyle';

interface WatermarkStyleFieldsProps {
  style: WatermarkStyle;
  fonts: readonly FontAsset[];
  // The chosen image's file name, when one was chosen in these settings.
  imageName: string | null;
  imageBusy: boolean;
  disabled: boolean;
  onChange: (change: Partial<WatermarkStyle>) => void;
  onPickImage: () => void;
}

export function WatermarkStyleFields(props: WatermarkStyleFieldsProps) {
  const { style, disabled, onChange } = props;
  return (
    <div className="wm-fields">
      <StyleKindFields
        style={style}
        fonts={props.fonts}
        imageName={props.imageName}
        imageBusy={props.imageBusy}
        disabled={disabled}
        onChange={onChange}
        onPickImage={props.onPickImage}
      />
      <StyleSizeFields style={style} disabled={disabled} onChange={onChange} />
      <StyleLayoutFields style={style} disabled={disabled} onChange={onChange} />
    </div>
  );
}
