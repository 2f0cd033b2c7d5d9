import { describe, expect, it } from 'vitest';
import { LINE_STEP, scrollStepOf } from './scrollKeys';

const plain = { ctrlKey: false, metaKey: false, altKey: false };

describe('scrollStepOf', () => {
  it.each([
    ['ArrowDown', { top: LINE_STEP, left: 0 }],
    ['ArrowUp', { top: -LINE_STEP, left: 0 }],
    ['ArrowRight', { top: 0, left: LINE_STEP }],
    ['ArrowLeft', { top: 0, left: -LINE_STEP }],
    ['PageDown', { top: 600 - LINE_STEP, left: 0 }],
    ['PageUp', { top: -(600 - LINE_STEP), left: 0 }],
    ['Enter', null],
  ])('%s in a view 600 high moves %j', (key, step) => {
    expect(scrollStepOf({ key, ...plain }, 600)).toEqual(step);
  });

  it('moves a page by at least a line in a tiny view, and leaves modified keys alone', () => {
    expect(scrollStepOf({ key: 'PageDown', ...plain }, 10)).toEqual({ top: LINE_STEP, left: 0 });
    expect(scrollStepOf({ key: 'ArrowDown', ...plain, ctrlKey: true }, 600)).toBeNull();
    expect(scrollStepOf({ key: 'PageDown', ...plain, altKey: true }, 600)).toBeNull();
  });
});
