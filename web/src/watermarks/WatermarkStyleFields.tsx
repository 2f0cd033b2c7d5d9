// The settings of one watermark: a text (its font, size, colour) or an image (its width), its
// size by points or by a share of the page width, opacity and rotation, one mark or a tiled
// pattern, where it sits on the page and whether it lies over or under the page's content.
// Lengths are shown in millimetres and kept in points.
import { fontLabel, type FontAsset } from '../documents/fontAssets';
import {
  colorHex,
  colorOfHex,
  mmToPoints,
  pointsToMm,
  type WatermarkStyle,
} from './watermarkStyle';
import { Choice } from './shared/Choice';
import { NumberField } from './shared/NumberField';
import { Row } from './shared/Row';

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

const HORIZONTAL = [
  ['left', '左'],
  ['center', '中'],
  ['right', '右'],
] as const;
const VERTICAL = [
  ['top', '上'],
  ['center', '中'],
  ['bottom', '下'],
] as const;

export function WatermarkStyleFields(props: WatermarkStyleFieldsProps) {
  const { style, fonts, disabled, onChange } = props;
  const fontListed = fonts.some((f) => f.assetId === style.font_asset_id);
  return (
    <div className="wm-fields">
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
              {fonts.map((font) => (
                <option key={font.assetId} value={font.assetId}>
                  {fontLabel(font)}
                </option>
              ))}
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
      <Row label="大小">
        <Choice
          name="size"
          value={style.size_mode}
          options={[
            ['fixed', '固定'],
            ['page_width_ratio', '按页宽'],
          ]}
          disabled={disabled}
          onChange={(size_mode) => onChange({ size_mode })}
        />
        {style.size_mode === 'page_width_ratio' ? (
          <NumberField
            label="占页面宽度"
            value={Math.round(style.width_ratio * 1000) / 10}
            step={1}
            min={1}
            max={100}
            unit="%"
            disabled={disabled}
            onChange={(percent) => onChange({ width_ratio: percent / 100 })}
          />
        ) : style.kind === 'text' ? (
          <NumberField
            label="字号"
            value={style.font_size}
            step={1}
            min={1}
            unit="pt"
            disabled={disabled}
            onChange={(font_size) => onChange({ font_size })}
          />
        ) : (
          <NumberField
            label="图片宽度"
            value={pointsToMm(style.image_width)}
            step={1}
            min={1}
            unit="mm"
            disabled={disabled}
            onChange={(mm) => onChange({ image_width: mmToPoints(mm) })}
          />
        )}
      </Row>
      <Row label="不透明度">
        <input
          type="range"
          className="wm-range"
          aria-label="不透明度"
          min={5}
          max={100}
          step={5}
          value={Math.round(style.opacity * 100)}
          disabled={disabled}
          onChange={(e) => onChange({ opacity: e.target.valueAsNumber / 100 })}
        />
        <span className="wm-range-value">{Math.round(style.opacity * 100)}%</span>
      </Row>
      <Row label="旋转">
        <NumberField
          label="旋转角度"
          value={style.angle}
          step={15}
          min={-180}
          max={180}
          unit="度"
          disabled={disabled}
          onChange={(angle) => onChange({ angle })}
        />
      </Row>
      <Row label="布局">
        <Choice
          name="layout"
          value={style.layout}
          options={[
            ['single', '单个'],
            ['tile', '平铺'],
          ]}
          disabled={disabled}
          onChange={(layout) => onChange({ layout })}
        />
      </Row>
      {style.layout === 'tile' && (
        <Row label="密度">
          <select
            className="wm-select"
            aria-label="平铺密度"
            value={style.density}
            disabled={disabled}
            onChange={(e) => onChange({ density: e.target.value as WatermarkStyle['density'] })}
          >
            <option value="sparse">稀疏</option>
            <option value="medium">适中</option>
            <option value="dense">密集</option>
            <option value="custom">自定义间距</option>
          </select>
        </Row>
      )}
      {style.layout === 'tile' && style.density === 'custom' && (
        <Row label="间距">
          <NumberField
            label="横向间距"
            prefix="X"
            value={pointsToMm(style.gap_x)}
            step={1}
            min={0}
            unit="mm"
            disabled={disabled}
            onChange={(mm) => onChange({ gap_x: mmToPoints(mm) })}
          />
          <NumberField
            label="纵向间距"
            prefix="Y"
            value={pointsToMm(style.gap_y)}
            step={1}
            min={0}
            unit="mm"
            disabled={disabled}
            onChange={(mm) => onChange({ gap_y: mmToPoints(mm) })}
          />
        </Row>
      )}
      {style.layout === 'single' && (
        <>
          <Row label="位置">
            <div className="wm-grid" role="group" aria-label="水印位置">
              {VERTICAL.map(([vertical, vLabel]) =>
                HORIZONTAL.map(([horizontal, hLabel]) => {
                  const on = style.horizontal === horizontal && style.vertical === vertical;
                  return (
                    <button
                      key={`${vertical}-${horizontal}`}
                      type="button"
                      className={on ? 'wm-cell active' : 'wm-cell'}
                      aria-pressed={on}
                      aria-label={`${vLabel}${hLabel}`}
                      title={
                        vertical === 'center' && horizontal === 'center'
                          ? '居中'
                          : `${vLabel}${hLabel}`
                      }
                      data-wm-position={`${vertical}-${horizontal}`}
                      disabled={disabled}
                      onClick={() => onChange({ horizontal, vertical })}
                    />
                  );
                }),
              )}
            </div>
          </Row>
          <Row label="偏移">
            <NumberField
              label="水平偏移"
              prefix="X"
              value={pointsToMm(style.offset_x)}
              step={1}
              unit="mm"
              disabled={disabled}
              onChange={(mm) => onChange({ offset_x: mmToPoints(mm) })}
            />
            <NumberField
              label="垂直偏移"
              prefix="Y"
              value={pointsToMm(style.offset_y)}
              step={1}
              unit="mm"
              disabled={disabled}
              onChange={(mm) => onChange({ offset_y: mmToPoints(mm) })}
            />
          </Row>
        </>
      )}
      <Row label="层次">
        <Choice
          name="layer"
          value={style.layer}
          options={[
            ['foreground', '在内容上方'],
            ['background', '在内容下方'],
          ]}
          disabled={disabled}
          onChange={(layer) => onChange({ layer })}
        />
      </Row>
    </div>
  );
}
