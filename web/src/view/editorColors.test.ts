import { describe, expect, it } from 'vitest';
import { cssColor, editorBackground } from './editorColors';

const WHITE_BOX = 'rgba(255, 255, 255, 0.96)';
const DARK_BOX = 'rgba(32, 33, 36, 0.96)';

describe('editor colours', () => {
  it.each([
    [0x000000, WHITE_BOX],
    [0x1a1a80, WHITE_BOX], // a navy heading
    [0xcc0000, WHITE_BOX], // a red warning
    [0xffffff, DARK_BOX], // a cover's white title
    [0xffff66, DARK_BOX], // pale yellow
  ])('text %s is written on %s', (color, background) => {
    expect(editorBackground(color)).toBe(background);
  });

  it('writes a colour as CSS, anything else as black', () => {
    expect(cssColor(0x0a0b0c)).toBe('#0a0b0c');
    expect(cssColor(-1)).toBe('#000000');
    expect(cssColor(1.5)).toBe('#000000');
  });
});
