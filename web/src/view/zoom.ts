// Zoom of the page view: a scale where 1 shows a page at its printed size (a PDF point is 96/72
// CSS pixels), stepped through a fixed ladder by the buttons, the keys and Ctrl+wheel, or fitted
// to the view's width or whole page.

export type ZoomMode = 'fit-width' | 'fit-page' | 'custom';

export interface Zoom {
  mode: ZoomMode;
  scale: number;
}

export const MIN_SCALE = 0.25;
export const MAX_SCALE = 4;

// CSS pixels per PDF point at scale 1.
export const CSS_PER_POINT = 96 / 72;

export const ZOOM_STEPS = [
  0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 3.5, 4,
];

// Room kept around a page when it is fitted: the page's margin and the scroll bar.
export const FIT_MARGIN = {
  width: 40,
  height: 24,
};

export function clampScale(scale: number): number {
  if (!Number.isFinite(scale)) return 1;
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

// Scales differing by less than this are the same step (a fitted scale rarely hits one exactly).
const SAME = 0.005;

export function zoomIn(scale: number): number {
  return ZOOM_STEPS.find((step) => step > scale + SAME) ?? MAX_SCALE;
}

export function zoomOut(scale: number): number {
  return [...ZOOM_STEPS].reverse().find((step) => step < scale - SAME) ?? MIN_SCALE;
}

export interface Size {
  width: number;
  height: number;
}

// The scale that fits a page of `pagePoints` (as shown, rotation applied) into `view` CSS pixels;
// a custom zoom keeps its own scale. An unknown or empty size leaves the scale as it is.
export function fittedScale(zoom: Zoom, pagePoints: Size | null, view: Size | null): number {
  if (zoom.mode === 'custom' || !pagePoints || !view) return clampScale(zoom.scale);
  if (pagePoints.width <= 0 || pagePoints.height <= 0) return clampScale(zoom.scale);
  const across = (view.width - FIT_MARGIN.width) / (pagePoints.width * CSS_PER_POINT);
  if (zoom.mode === 'fit-width') return across > 0 ? clampScale(across) : clampScale(zoom.scale);
  const down = (view.height - FIT_MARGIN.height) / (pagePoints.height * CSS_PER_POINT);
  const fit = Math.min(across, down);
  return fit > 0 ? clampScale(fit) : clampScale(zoom.scale);
}

// The zoom a key press asks for, or null when the key is not a zoom key. With Ctrl: + or = zooms
// in, - zooms out, 0 returns to 100 %; without Ctrl only + and - count.
export function zoomForKey(key: string, ctrl: boolean, scale: number): Zoom | null {
  if (key === '+' || (ctrl && key === '=')) return { mode: 'custom', scale: zoomIn(scale) };
  if (key === '-') return { mode: 'custom', scale: zoomOut(scale) };
  if (ctrl && key === '0') return { mode: 'custom', scale: 1 };
  return null;
}

// The zoom Ctrl+wheel asks for: one step per notch, up the wheel zooming in.
export function zoomForWheel(deltaY: number, scale: number): Zoom | null {
  if (deltaY === 0) return null;
  return { mode: 'custom', scale: deltaY < 0 ? zoomIn(scale) : zoomOut(scale) };
}

// The scale as the zoom control shows it.
export function percentText(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}
