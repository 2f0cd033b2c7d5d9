import { describe, expect, it } from 'vitest';
import { tooltipPlace } from './tooltipPlace';

const view = { width: 960, height: 680 };
const tip = { width: 120, height: 24 };

describe('tooltipPlace', () => {
  it.each([
    // A toolbar button: under it, centred, clear of its row.
    ['under a control with room below', { left: 100, top: 4, width: 32, height: 32 }, 56, 42],
    // At the foot of the window: above.
    ['above a control at the foot', { left: 100, top: 650, width: 32, height: 24 }, 56, 620],
    // At the window's right edge: kept inside it.
    ['inside the window at its edge', { left: 940, top: 4, width: 20, height: 32 }, 836, 42],
  ])('%s', (_case, control, left, top) => {
    const place = tooltipPlace(control, tip, view);
    expect(place).toEqual({ left, top });
    expect(place.top >= control.top + control.height || place.top + tip.height <= control.top).toBe(
      true,
    );
  });
});
