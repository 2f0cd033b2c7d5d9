// How the watermark is laid on the page: one mark where the position and offsets put it, or a
// tiled pattern of a density or of gaps the user sets; and whether it lies over or under the
// page's content.
import { Choice } from './shared/Choice';
import { NumberField } from './shared/NumberField';
import { Row } from './shared/Row';
import { mmToPoints, pointsToMm, type WatermarkStyle } from './watermarkStyle';
import { StylePlacementFields } from './StylePlacementFields';
import type { StyleFieldProps } from './styleFieldProps';

export function StyleLayoutFields({ style, disabled, onChange }: StyleFieldProps) {
  return (
    <>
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
        <StylePlacementFields style={style} disabled={disabled} onChange={onChange} />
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
    </>
  );
}
