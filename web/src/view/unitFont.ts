// The font a text unit is drawn in while it is edited, so that what is typed sits on the text it
// replaces: the document's own font program when the engine hands one out and the web view can
// load it, else the nearest installed look (serif, sans or typewriter; weight; slant), stretched
// so that the unit's text keeps its own width. Characters the program lacks (a subset holds only
// the glyphs the document used) fall through to that look as well.
import { readNumber, readOneOf, readRecord, readText } from '../bridge/replyReader';

export interface UnitFontLook {
  kind: 'serif' | 'sans' | 'mono';
  bold: boolean;
  italic: boolean;
}

const CATEGORIES = [
  'symbol',
  'song',
  'hei',
  'kai',
  'fang_song',
  'li',
  'latin_serif',
  'latin_sans',
  'mono',
  'unknown',
] as const;

const SERIF_CATEGORIES = new Set(['song', 'kai', 'fang_song', 'li', 'latin_serif']);
const SANS_CATEGORIES = new Set(['hei', 'latin_sans']);

// Names that say more than a font's descriptor does: typewriter faces, which descriptors seldom
// mark, and the serif and sans families every document names without embedding them.
const MONO_NAME = /courier|mono|cmtt|typewriter|consol|sfmono|lmmono/i;
const SERIF_NAME = /times|roman|serif|song|ming|mincho|georgia|garamond|palatino|cmr|cmbx|cmti/i;
const SANS_NAME = /helvetica|arial|sans|hei|gothic|verdana|cmss/i;
const BOLD_NAME = /bold|black|heavy|semibold|demi|cmbx|-bd\b/i;
const ITALIC_NAME = /italic|oblique|cmti|cmsl|cmmi|-it\b|slant/i;

// The look of a unit of the page model: its source font's category and weight as the engine
// reads them from the font's descriptor, refined by the font's name.
export function unitFontLook(unit: Record<string, unknown>): UnitFontLook {
  const name = readText(unit.font_name) ?? '';
  const source = readRecord(unit.source_font);
  const category = readOneOf(source?.category, CATEGORIES);
  const weight = readNumber(source?.weight);
  let kind: UnitFontLook['kind'] = 'sans';
  if (MONO_NAME.test(name) || category === 'mono') kind = 'mono';
  else if (category && SERIF_CATEGORIES.has(category)) kind = 'serif';
  else if (category && SANS_CATEGORIES.has(category)) kind = 'sans';
  else if (SANS_NAME.test(name)) kind = 'sans';
  else if (SERIF_NAME.test(name)) kind = 'serif';
  return {
    kind,
    bold: weight !== null ? weight >= 600 : BOLD_NAME.test(name),
    italic: ITALIC_NAME.test(name),
  };
}

// The asset id of the unit's font program, when the engine hands one out.
export function unitFontProgram(unit: Record<string, unknown>): string | null {
  const resolution = readRecord(unit.font_resolution);
  const id = readText(resolution?.asset_id);
  return id?.startsWith('font-pdf-') ? id : null;
}

// Installed families by look, nearest first: URW's metric twins of the standard fonts, then
// DejaVu, then Noto CJK for Chinese, then the generic family.
const LOOK_FAMILIES: Record<UnitFontLook['kind'], string[]> = {
  serif: ['Nimbus Roman', 'Liberation Serif', 'DejaVu Serif', 'Noto Serif CJK SC', 'serif'],
  sans: ['Nimbus Sans', 'Liberation Sans', 'DejaVu Sans', 'Noto Sans CJK SC', 'sans-serif'],
  mono: [
    'Nimbus Mono PS',
    'Liberation Mono',
    'DejaVu Sans Mono',
    'Noto Sans Mono CJK SC',
    'monospace',
  ],
};

const GENERIC = new Set(['serif', 'sans-serif', 'monospace']);

function quoted(family: string): string {
  return GENERIC.has(family) ? family : `"${family}"`;
}

// The CSS font-family list: the loaded program first, when there is one, then the look.
export function unitFontStack(look: UnitFontLook, programFamily: string | null): string {
  const families = programFamily
    ? [programFamily, ...LOOK_FAMILIES[look.kind]]
    : LOOK_FAMILIES[look.kind];
  return families.map(quoted).join(', ');
}

// The width of `text` drawn in the CSS font `font`.
export type MeasureText = (font: string, text: string) => number;

// Whether the loaded program draws every character of `text` itself: measured with two different
// fallbacks behind it, the text is as wide either way only when neither fallback drew any of it.
// A program whose cmap does not reach the characters (many embedded subsets map codes, not
// characters) gives way to the look.
export function programDrawsText(
  measure: MeasureText,
  cssFontPrefix: string,
  programFamily: string,
  text: string,
): boolean {
  const shown = text.replace(/\s+/g, '');
  if (shown === '') return true;
  const wide = measure(`${cssFontPrefix} "${programFamily}", monospace`, shown);
  const narrow = measure(`${cssFontPrefix} "${programFamily}", serif`, shown);
  return wide > 0 && Math.abs(wide - narrow) < 0.01;
}

// How much wider than the program draws it a space must be drawn, in CSS pixels: a subset that
// never drew a space (TeX sets its words apart by placing them, and LuaTeX's subsets keep the
// space glyph with no width) would show the line's words run together; the look's space stands
// in for it. 0 when the program's space has a width of its own, or the program has none (the
// look then draws it anyway).
export function missingSpaceWidth(
  measure: MeasureText,
  cssFontPrefix: string,
  programFamily: string,
  lookStack: string,
): number {
  if (measure(`${cssFontPrefix} "${programFamily}", ${lookStack}`, ' ') > 0.01) return 0;
  return Math.max(0, measure(`${cssFontPrefix} ${lookStack}`, ' '));
}

// The horizontal scale that gives `text`, measured `measured` wide in the editor's font, the width
// the page gives it; 1 when they already agree within 2 %, and never beyond half or double (a
// unit whose box is not its text's width is not squeezed out of shape).
export function widthStretch(measured: number, target: number): number {
  if (!(measured > 0) || !(target > 0)) return 1;
  const stretch = target / measured;
  if (Math.abs(stretch - 1) <= 0.02) return 1;
  return Math.min(2, Math.max(0.5, stretch));
}
