import { describe, expect, it } from 'vitest';

import { boxToView, pointToView, unitFrame, unitScale } from './pageGeometry';

// A page 200 units wide and 100 high, shown at twice its size.
const page = {
  width: 200,
  height: 100,
};

describe('page model coordinates on the shown page', () => {
  it('maps points by the page rotation, clockwise', () => {
    const cases: [number, [number, number], [number, number]][] = [
      // rotation, shown size, where the model point (10, 20) lands
      [0, [400, 200], [20, 40]],
      [90, [200, 400], [160, 20]], // (height - y, x)
      [180, [400, 200], [380, 160]], // (width - x, height - y)
      [270, [200, 400], [40, 380]], // (y, width - x)
      [-90, [200, 400], [40, 380]],
      [450, [200, 400], [160, 20]],
    ];
    for (const [rotation, [width, height], expected] of cases) {
      const at = pointToView(10, 20, { ...page, rotation }, { width, height });
      expect(at, `rotation ${rotation}`).toEqual(expected);
    }
  });

  it('turns a box into a rectangle whatever the corner order and rotation', () => {
    const box: [number, number, number, number] = [10, 20, 50, 30];
    expect(boxToView(box, { ...page, rotation: 0 }, { width: 400, height: 200 })).toEqual({
      left: 20,
      top: 40,
      width: 80,
      height: 20,
    });
    expect(
      boxToView([50, 30, 10, 20], { ...page, rotation: 0 }, { width: 400, height: 200 }),
    ).toEqual({
      left: 20,
      top: 40,
      width: 80,
      height: 20,
    });
    // Turned a quarter: the box's height runs across the shown page.
    expect(boxToView(box, { ...page, rotation: 90 }, { width: 200, height: 400 })).toEqual({
      left: 140,
      top: 20,
      width: 20,
      height: 80,
    });
  });

  it('follows the view size, not the model size, when the two disagree', () => {
    // The model's page is 600 x 800; pdf.js shows it 300 x 450.
    const model = { width: 600, height: 800, rotation: 0 };
    const view = { width: 300, height: 450 };
    expect(boxToView([0, 0, 600, 800], model, view)).toEqual({
      left: 0,
      top: 0,
      width: 300,
      height: 450,
    });
    expect(boxToView([100, 400, 200, 480], model, view)).toEqual({
      left: 50,
      top: 225,
      width: 50,
      height: 45,
    });
    expect(unitScale(model, view)).toBe(0.5);
  });

  it('maps nothing for a page without a size or a box with a hole', () => {
    expect(
      boxToView([0, 0, 1, 1], { width: 0, height: 100, rotation: 0 }, { width: 1, height: 1 }),
    ).toBeNull();
    expect(
      boxToView([0, Number.NaN, 1, 1], { ...page, rotation: 0 }, { width: 1, height: 1 }),
    ).toBeNull();
  });

  it('lays the editor frame, turned about its corner, exactly over the unit box', () => {
    const box: [number, number, number, number] = [10, 20, 50, 30];
    for (const rotation of [0, 90, 180, 270]) {
      const turned = rotation % 180 === 90;
      const modelPage = { ...page, rotation };
      const view = turned ? { width: 200, height: 400 } : { width: 400, height: 200 };
      const frame = unitFrame(box, modelPage, view)!;
      expect(frame.turn).toBe(rotation);
      // The frame's far corners after the turn (clockwise, y downward).
      const radians = (rotation * Math.PI) / 180;
      const [cos, sin] = [Math.round(Math.cos(radians)), Math.round(Math.sin(radians))];
      const corners: [number, number][] = [
        [0, 0],
        [frame.width, 0],
        [0, frame.height],
        [frame.width, frame.height],
      ];
      const xs = corners.map(([x, y]) => frame.left + x * cos - y * sin);
      const ys = corners.map(([x, y]) => frame.top + x * sin + y * cos);
      expect(
        {
          left: Math.min(...xs),
          top: Math.min(...ys),
          width: Math.max(...xs) - Math.min(...xs),
          height: Math.max(...ys) - Math.min(...ys),
        },
        `rotation ${rotation}`,
      ).toEqual(boxToView(box, modelPage, view));
    }
  });
});
