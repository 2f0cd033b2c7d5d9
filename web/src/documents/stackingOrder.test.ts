import { describe, expect, it } from 'vitest';
import { numberStacking, ON_TOP } from './stackingOrder';

describe('stacking order of a batch', () => {
  it('marks the top with the largest safe integer', () => {
    expect(ON_TOP).toBe(9007199254740991);
  });

  it('numbers each page from 0 in the order asked, ties in list order, leaving others alone', () => {
    const batch = [
      { operation: 'insert_icon', page: 2, stackingOrder: ON_TOP },
      { operation: 'update', page: 2, text: 'a' },
      { operation: 'insert_image', page: 0, stackingOrder: ON_TOP },
      { operation: 'insert_shape', page: 2, stackingOrder: 4 },
      { operation: 'copy_graphic', targetId: 't', stackingOrder: ON_TOP },
      { operation: 'insert', page: 2, stackingOrder: ON_TOP },
    ];
    expect(
      numberStacking(batch).map((o) => ('stackingOrder' in o ? o.stackingOrder : null)),
    ).toEqual([1, null, 0, 0, ON_TOP, 2]);
    expect(numberStacking(batch)[1]).toBe(batch[1]);
  });
});
