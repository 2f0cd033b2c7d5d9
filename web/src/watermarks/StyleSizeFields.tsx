// How big the watermark is (fixed, or a share of the page width), how opaque, and how turned.
import { Choice } from './shared/Choice';
import { NumberField } from './shared/NumberField';
import { Row } from './shared/Row';
import { mmToPoints, pointsToMm } from './watermarkStyle';
import type { StyleFieldProps } from './styleFieldProps';

export function StyleSizeFields({ style, disabled, onChange }: StyleFieldProps) {
  return (
    <>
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
    </>
  );
}
