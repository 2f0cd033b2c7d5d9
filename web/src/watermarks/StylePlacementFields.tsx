// Where one watermark sits: a place on a three-by-three grid of the page, moved by offsets.
import { NumberField } from './shared/NumberField';
import { Row } from './shared/Row';
import { mmToPoints, pointsToMm } from './watermarkStyle';
import type { StyleFieldProps } from './styleFieldProps';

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

export function StylePlacementFields({ style, disabled, onChange }: StyleFieldProps) {
  return (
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
                    vertical === 'center' && horizontal === 'center' ? '居中' : `${vLabel}${hLabel}`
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
  );
}
