// What the watermark is: a text with its font, colour and underline, or a picture chosen from a
// file.
import { writingFonts, type FontAsset } from '../documents/fontAssets';
import { FontOptions } from '../panels/FontOptions';
import { Choice } from './shared/Choice';
import { Row } from './shared/Row';
import { colorHex, colorOfHex } from './watermarkStyle';
import type { StyleFieldProps } from './styleFieldProps';

interface Props extends StyleFieldProps {
  fonts: readonly FontAsset[];
  imageName: string | null;
  imageBusy: boolean;
  onPickImage: () => void;
}

export function StyleKindFields(props: Props) {
  const { style, fonts, disabled, onChange } = props;
  const fontListed = writingFonts(fonts).some((f) => f.assetId === style.font_asset_id);
  return (
    <>
      <Row label="类型">
        <Choice
          name="kind"
          value={style.kind}
          options={[
            ['text', '文字'],
            ['image', '图片'],
          ]}
          disabled={disabled}
          onChange={(kind) => onChange({ kind })}
        />
      </Row>
      {style.kind === 'text' && (
        <>
          <Row label="文字">
            <input
              type="text"
              className="wm-text"
              aria-label="水印文字"
              data-wm-field="text"
              value={style.text}
              maxLength={200}
              disabled={disabled}
              onChange={(e) => onChange({ text: e.target.value })}
            />
          </Row>
          <Row label="字体">
            <select
              className="wm-select"
              aria-label="字体"
              value={style.font_asset_id}
              disabled={disabled}
              onChange={(e) => onChange({ font_asset_id: e.target.value })}
            >
              {!fontListed && <option value={style.font_asset_id}>默认字体</option>}
              <FontOptions fonts={fonts} />
            </select>
          </Row>
          <Row label="颜色">
            <input
              type="color"
              className="wm-color"
              aria-label="文字颜色"
              value={colorHex(style.color)}
              disabled={disabled}
              onChange={(e) => {
                const color = colorOfHex(e.target.value);
                if (color) onChange({ color });
              }}
            />
            <label className="wm-check">
              <input
                type="checkbox"
                checked={style.underline}
                disabled={disabled}
                onChange={(e) => onChange({ underline: e.target.checked })}
              />
              下划线
            </label>
          </Row>
        </>
      )}
      {style.kind === 'image' && (
        <Row label="图片">
          <span className="wm-image-name" title={props.imageName ?? undefined}>
            {props.imageName ?? (style.asset_id ? '已选择图片' : '未选择')}
          </span>
          <button
            type="button"
            className="button"
            data-action="watermark-image"
            disabled={disabled || props.imageBusy}
            onClick={props.onPickImage}
          >
            {props.imageBusy ? '正在导入…' : '选择…'}
          </button>
        </Row>
      )}
    </>
  );
}
