// The font library as editor_fonts answers it: the fonts the text editor and the repair of
// unknown characters offer.
import {
  listOf,
  readBoolean,
  readId,
  readRecord,
  readText,
  readTexts,
  type ReplyReader,
} from '../bridge/replyReader';

export interface FontAsset {
  assetId: string;
  family: string;
  displayName: string;
  // "local" for a font the user imported; "native" for one the engine brings.
  source: string;
  aliases: string[];
  // Preferred for Chinese, Japanese and Korean text.
  cjkPreferred: boolean;
  // "song", "hei", "kai", "fang_song" or "other".
  category: string;
  // Whether the engine may embed the font in a PDF it writes: only such a font can write text.
  embeddingAllowed: boolean;
}

const readFontAsset: ReplyReader<FontAsset | null> = (value) => {
  const r = readRecord(value);
  if (!r) return undefined;
  // An entry without an asset id cannot be chosen; it is left out rather than failing the list.
  const assetId = readId(r.assetId);
  if (assetId === null) return null;
  return {
    assetId,
    family: readText(r.family) ?? '',
    displayName: readText(r.displayName) ?? '',
    source: readText(r.source) ?? 'native',
    aliases: readTexts(r.aliases),
    cjkPreferred: readBoolean(r.cjkPreferred) ?? false,
    category: readText(r.category) ?? 'other',
    embeddingAllowed: readBoolean(r.embeddingAllowed) ?? false,
  };
};

const readFontList = listOf(readFontAsset);

export const readFontAssets: ReplyReader<FontAsset[]> = (reply) =>
  readFontList(reply)?.filter((font): font is FontAsset => font !== null);

export function fontLabel(font: FontAsset): string {
  return font.displayName || font.family || font.assetId;
}

export interface FontGroup {
  label: string;
  fonts: FontAsset[];
}

const CATEGORIES = ['song', 'hei', 'kai', 'fang_song', 'other'];
const CATEGORY_LABELS: Record<string, string> = {
  song: '宋体',
  hei: '黑体',
  kai: '楷体',
  fang_song: '仿宋',
  other: '其他',
};

// A category the picker does not know is shown among the other fonts.
function categoryRank(category: string): number {
  const rank = CATEGORIES.indexOf(category);
  return rank < 0 ? CATEGORIES.indexOf('other') : rank;
}

function groupKey(font: FontAsset): string {
  return `${font.cjkPreferred ? 0 : 1}|${categoryRank(font.category)}|${font.source === 'local' ? 1 : 0}`;
}

function groupLabel(font: FontAsset): string {
  const script = font.cjkPreferred ? '中文' : '西文';
  const category = CATEGORY_LABELS[font.category] ?? CATEGORY_LABELS.other;
  const source = font.source === 'local' ? '已导入' : '内置';
  return `${script} · ${category} · ${source}`;
}

// The fonts a picker offers for writing text, grouped: fonts preferred for Chinese first, then by
// category and by where they come from (the engine's own before the imported ones), each group in
// the library's order. A font the engine may not embed is left out: text written in it could not
// be saved.
export function writingFontGroups(fonts: readonly FontAsset[]): FontGroup[] {
  const groups = new Map<string, FontGroup>();
  for (const font of fonts) {
    if (!font.embeddingAllowed) continue;
    const key = groupKey(font);
    const group = groups.get(key) ?? { label: groupLabel(font), fonts: [] };
    group.fonts.push(font);
    groups.set(key, group);
  }
  return [...groups.entries()].sort(([a], [b]) => a.localeCompare(b)).map(([, group]) => group);
}

export function writingFonts(fonts: readonly FontAsset[]): FontAsset[] {
  return writingFontGroups(fonts).flatMap((group) => group.fonts);
}
