// What every group of a watermark's settings is given: the settings, whether they can be changed
// now, and where a change goes.
import type { WatermarkStyle } from './watermarkStyle';

export interface StyleFieldProps {
  style: WatermarkStyle;
  disabled: boolean;
  onChange: (change: Partial<WatermarkStyle>) => void;
}
