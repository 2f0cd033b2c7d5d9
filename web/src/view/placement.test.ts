import { describe, expect, it } from 'vitest';
import { pointToView } from './pageGeometry';
import { boxAround, boxBetween, pointFromView } from './placement';

const a4 = { width: 595, height: 842, rotation: 0 };

describe('placing on a page', () => {
  it.each([0, 90, 180, 270])(
    'finds the page point under the pointer at a turn of %i',
    (rotation) => {
      const page = { ...a4, rotation };
      const view =
        rotation % 180 === 0 ? { width: 297.5, height: 421 } : { width: 421, height: 297.5 };
      const [vx, vy] = pointToView(100, 200, page, view);
      const [x, y] = pointFromView(vx, vy, page, view);
      expect(x).toBeCloseTo(100);
      expect(y).toBeCloseTo(200);
    },
  );

  it('centres a clicked box and keeps it on the page', () => {
    expect(boxAround([300, 400], [100, 50], a4)).toEqual([250, 375, 350, 425]);
    expect(boxAround([10, 830], [100, 50], a4)).toEqual([0, 792, 100, 842]);
    expect(boxAround([10, 10], [1000, 50], a4)).toEqual([0, 0, 595, 50]);
  });

  it('takes a dragged box in either direction, and a tiny drag as a click', () => {
    expect(boxBetween([200, 300], [100, 100], a4)).toEqual([100, 100, 200, 300]);
    expect(boxBetween([500, 800], [700, 900], a4)).toEqual([500, 800, 595, 842]);
    expect(boxBetween([100, 100], [102, 150], a4)).toBeNull();
  });
});
