import { describe, expect, it } from 'vitest';
import {
  missingSpaceWidth,
  programDrawsText,
  unitFontLook,
  unitFontProgram,
  unitFontStack,
  widthStretch,
} from './unitFont';
import type { MeasureText } from './unitFont';

describe('unitFontLook', () => {
  // Units as the page model sends them: standard fonts named without a program, TeX's Type 1
  // faces with the engine's reading of their descriptors, and a Chinese font.
  it.each([
    [
      'Times-Bold, named only',
      { font_name: 'Times-Bold' },
      { kind: 'serif', bold: true, italic: false },
    ],
    [
      'Helvetica-Oblique, named only',
      { font_name: 'Helvetica-Oblique' },
      { kind: 'sans', bold: false, italic: true },
    ],
    ['Courier, named only', { font_name: 'Courier' }, { kind: 'mono', bold: false, italic: false }],
    [
      'CMBX12 read as a bold serif',
      { font_name: 'CMBX12', source_font: { category: 'latin_serif', weight: 700 } },
      { kind: 'serif', bold: true, italic: false },
    ],
    [
      'CMTT10, typewriter though its descriptor says serif',
      { font_name: 'CMTT10', source_font: { category: 'latin_serif', weight: 400 } },
      { kind: 'mono', bold: false, italic: false },
    ],
    [
      'CMTI10, a serif italic',
      { font_name: 'CMTI10', source_font: { category: 'latin_serif', weight: 400 } },
      { kind: 'serif', bold: false, italic: true },
    ],
    [
      'the descriptor’s weight over a name that says bold',
      { font_name: 'Arial-BoldMT', source_font: { category: 'latin_sans', weight: 400 } },
      { kind: 'sans', bold: false, italic: false },
    ],
    [
      'a Song face by its category',
      { font_name: 'SimSun', source_font: { category: 'song', weight: null } },
      { kind: 'serif', bold: false, italic: false },
    ],
    [
      'nothing known: a regular sans',
      { font_name: 'F1' },
      { kind: 'sans', bold: false, italic: false },
    ],
  ])('%s', (_, unit, look) => {
    expect(unitFontLook(unit)).toEqual(look);
  });
});

describe('unitFontProgram and unitFontStack', () => {
  it('takes only the ids of a document’s programs', () => {
    const id = 'font-pdf-session-1.revision-1-1.7.0';
    expect(unitFontProgram({ font_resolution: { asset_id: id } })).toBe(id);
    expect(unitFontProgram({ font_resolution: { asset_id: 'font-local-ab' } })).toBeNull();
    expect(unitFontProgram({ font_resolution: null })).toBeNull();
  });

  it('puts the program first and the nearest installed look behind it', () => {
    const serif = { kind: 'serif', bold: false, italic: false } as const;
    expect(unitFontStack(serif, 'wendle-font-pdf-1')).toMatch(
      /^"wendle-font-pdf-1", "Nimbus Roman", .*serif$/,
    );
    expect(unitFontStack({ ...serif, kind: 'sans' }, null)).toMatch(
      /^"Nimbus Sans", .*"Noto Sans CJK SC", sans-serif$/,
    );
  });
});

describe('programDrawsText', () => {
  // A measure in which the program draws the letters it holds, and each fallback its own widths.
  const holding =
    (letters: string): MeasureText =>
    (font, text) =>
      Array.from(text).reduce(
        (width, c) => width + (letters.includes(c) ? 5 : font.endsWith('monospace') ? 9 : 4),
        0,
      );

  it('is true only when the program draws every shown character', () => {
    expect(programDrawsText(holding('Helo'), '400 12px', 'p', 'Hello')).toBe(true);
    expect(programDrawsText(holding('Helo'), '400 12px', 'p', 'Hel lo')).toBe(true);
    expect(programDrawsText(holding('Hel'), '400 12px', 'p', 'Hello')).toBe(false);
    expect(programDrawsText(() => 0, '400 12px', 'p', 'Hello')).toBe(false);
  });
});

describe('widthStretch', () => {
  it.each([
    [100, 100, 1],
    [100, 101.5, 1],
    [100, 90, 0.9],
    [100, 125, 1.25],
    [100, 10, 0.5],
    [100, 500, 2],
    [0, 100, 1],
    [100, 0, 1],
  ])('measured %d for %d wide gives %d', (measured, target, stretch) => {
    expect(widthStretch(measured, target)).toBeCloseTo(stretch, 5);
  });
});

describe('missingSpaceWidth', () => {
  // A program whose space has `own` width, behind which the look draws a space 3 wide.
  const spaced =
    (own: number): MeasureText =>
    (font, text) =>
      text === ' ' ? (font.includes('"p"') ? own : 3) : 5 * text.length;

  it("stands the look's space in for a program's space of no width, and only then", () => {
    expect(missingSpaceWidth(spaced(0), '400 12px', 'p', '"DejaVu Serif", serif')).toBe(3);
    expect(missingSpaceWidth(spaced(2.5), '400 12px', 'p', '"DejaVu Serif", serif')).toBe(0);
  });
});
