import { describe, expect, it } from 'vitest';

import {
  CSS_PER_POINT,
  FIT_MARGIN,
  fittedScale,
  zoomForKey,
  zoomForWheel,
  zoomIn,
  zoomOut,
} from './zoom';

describe('zoom steps', () => {
  it('steps along the ladder from any scale and stops at its ends', () => {
    expect(zoomIn(1)).toBe(1.1);
    expect(zoomOut(1)).toBe(0.9);
    expect(zoomIn(1.003)).toBe(1.1); // a fitted scale next to a step counts as that step
    expect(zoomIn(1.3)).toBe(1.5);
    expect(zoomOut(1.3)).toBe(1.25);
    expect(zoomIn(4)).toBe(4);
    expect(zoomOut(0.25)).toBe(0.25);
    expect(zoomOut(0.1)).toBe(0.25);
  });

  it('reads keys and the wheel', () => {
    expect(zoomForKey('+', false, 1)).toEqual({ mode: 'custom', scale: 1.1 });
    expect(zoomForKey('=', true, 1)).toEqual({ mode: 'custom', scale: 1.1 });
    expect(zoomForKey('=', false, 1)).toBeNull();
    expect(zoomForKey('-', true, 1)).toEqual({ mode: 'custom', scale: 0.9 });
    expect(zoomForKey('0', true, 2)).toEqual({ mode: 'custom', scale: 1 });
    expect(zoomForKey('0', false, 2)).toBeNull();
    expect(zoomForWheel(-100, 1)).toEqual({ mode: 'custom', scale: 1.1 });
    expect(zoomForWheel(100, 1)).toEqual({ mode: 'custom', scale: 0.9 });
    expect(zoomForWheel(0, 1)).toBeNull();
  });
});

describe('fittedScale', () => {
  // A page of 600 x 800 points is 800 x 1066.7 CSS pixels at scale 1.
  const page = { width: 600, height: 800 };
  const view = { width: 800 + FIT_MARGIN.width, height: 533.33 + FIT_MARGIN.height };

  it('fits the width, the whole page, or keeps a custom scale', () => {
    expect(fittedScale({ mode: 'fit-width', scale: 3 }, page, view)).toBeCloseTo(1);
    expect(fittedScale({ mode: 'fit-page', scale: 3 }, page, view)).toBeCloseTo(0.5, 3);
    expect(fittedScale({ mode: 'custom', scale: 1.5 }, page, view)).toBe(1.5);
    const wide = { width: 2000 * CSS_PER_POINT + FIT_MARGIN.width, height: 4000 };
    expect(fittedScale({ mode: 'fit-page', scale: 1 }, { width: 1000, height: 100 }, wide)).toBe(2);
  });

  it('stays within 25 % to 400 % and keeps the scale while sizes are unknown', () => {
    expect(
      fittedScale(
        { mode: 'fit-width', scale: 1 },
        { width: 10, height: 10 },
        { width: 5000, height: 5000 },
      ),
    ).toBe(4);
    expect(
      fittedScale(
        { mode: 'fit-width', scale: 1 },
        { width: 5000, height: 10 },
        { width: 300, height: 300 },
      ),
    ).toBe(0.25);
    expect(fittedScale({ mode: 'fit-width', scale: 1.25 }, page, null)).toBe(1.25);
    expect(fittedScale({ mode: 'fit-page', scale: 1.25 }, page, { width: 0, height: 0 })).toBe(
      1.25,
    );
    expect(fittedScale({ mode: 'custom', scale: 9 }, page, view)).toBe(4);
  });
});
