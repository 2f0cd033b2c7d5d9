import { describe, expect, it } from 'vitest';

import { PageSizes } from './pageSizes';

const LETTER = { width: 612, height: 792, rotation: 0 };

describe('the page-size table', () => {
  it('takes unread pages to be the size of the first page read, and corrects each as it is read', () => {
    const sizes = new PageSizes(20_000);
    let heard = 0;
    sizes.subscribe(() => (heard += 1));
    expect(sizes.ready).toBe(false);
    sizes.set(0, LETTER);
    expect(sizes.ready).toBe(true);
    expect(sizes.shownSize(19_999)).toEqual({ width: 612, height: 792 });
    expect(sizes.isRead(19_999)).toBe(false);

    sizes.set(7, { width: 612, height: 792, rotation: 90 }); // a turned page
    expect(sizes.shownSize(7)).toEqual({ width: 792, height: 612 });
    expect(sizes.modelPage(7)).toEqual({ width: 612, height: 792, rotation: 90 });
    expect(sizes.widestShown()).toBe(792);
    sizes.set(7, { width: 612, height: 792, rotation: 450 }); // the same, said otherwise
    expect(heard).toBe(2);
  });

  it('starts from the sizes of the document shown before when it has as many pages', () => {
    const before = new PageSizes(3);
    before.set(0, LETTER);
    before.set(2, { width: 400, height: 300, rotation: 0 });
    const same = new PageSizes(3, before);
    expect(same.ready).toBe(true);
    expect(same.shownSize(2)).toEqual({ width: 400, height: 300 });
    // Reading its first page does not throw away what the one before knew of the others.
    same.set(0, LETTER);
    expect(same.shownSize(2)).toEqual({ width: 400, height: 300 });

    const other = new PageSizes(4, before);
    expect(other.ready).toBe(false);
  });

  it('ignores sizes of pages it does not have and of no area', () => {
    const sizes = new PageSizes(2);
    sizes.set(2, LETTER);
    sizes.set(-1, LETTER);
    sizes.set(0, { width: 0, height: 792, rotation: 0 });
    expect(sizes.ready).toBe(false);
    expect(sizes.version).toBe(0);
  });
});
