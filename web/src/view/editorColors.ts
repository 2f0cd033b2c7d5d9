// The colours of the in-place editor: the unit's own for its text, on a box that keeps it
// readable. Text the page draws light on a dark ground (a cover's white title) would vanish on the
// usual white box, so such text gets a dark one.

// `packed` as 0xRRGGBB; black for anything that is not such a number.
function rgbOf(packed: number): number {
  return Number.isInteger(packed) && packed >= 0 ? packed & 0xffffff : 0;
}

export function cssColor(packed: number): string {
  return `#${rgbOf(packed).toString(16).padStart(6, '0')}`;
}

// The relative luminance of sRGB colour `packed`, 0 (black) to 1 (white).
function luminance(packed: number): number {
  const rgb = rgbOf(packed);
  const linear = (shift: number) => {
    const c = ((rgb >> shift) & 0xff) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(16) + 0.7152 * linear(8) + 0.0722 * linear(0);
}

// The box's background for text of colour `packed`: whichever of white and a dark grey stands
// further from it in contrast.
export function editorBackground(packed: number): string {
  const text = luminance(packed);
  const dark = 0.016; // the luminance of #202124
  const onWhite = 1.05 / (text + 0.05);
  const onDark = (text + 0.05) / (dark + 0.05);
  return onWhite >= onDark ? 'rgba(255, 255, 255, 0.96)' : 'rgba(32, 33, 36, 0.96)';
}
