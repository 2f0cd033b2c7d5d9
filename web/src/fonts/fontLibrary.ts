// The font library as its commands answer it: the catalogue (editor_fonts, read by
// documents/fontAssets.ts), the fonts installed on this computer that can be imported, what a
// deletion did, and the fonts a deferred deletion removed once no document used them.
import {
  listOf,
  readBoolean,
  readId,
  readRecord,
  readText,
  readTexts,
  type ReplyReader,
} from '../bridge/replyReader';
import type { FontAsset } from '../documents/fontAssets';

export interface SystemFont {
  fontId: string;
  family: string;
  displayName: string;
  aliases: string[];
  cjkPreferred: boolean;
}

const readSystemFont: ReplyReader<SystemFont> = (value) => {
  const r = readRecord(value);
  const fontId = readId(r?.fontId);
  if (!r || fontId === null) return undefined;
  return {
    fontId,
    family: readText(r.family) ?? '',
    displayName: readText(r.displayName) ?? '',
    aliases: readTexts(r.aliases),
    cjkPreferred: readBoolean(r.cjkPreferred) ?? false,
  };
};

export const readSystemFonts = listOf(readSystemFont);

export type FontDeletion = 'deleted' | 'deferred';

export const readFontDeletion: ReplyReader<FontDeletion> = (reply) => {
  const status = readRecord(reply)?.status;
  return status === 'deleted' || status === 'deferred' ? status : undefined;
};

export const readDeletedFonts: ReplyReader<string[]> = (reply) => {
  const r = readRecord(reply);
  if (!r || !Array.isArray(r.deletedAssetIds)) return undefined;
  return readTexts(r.deletedAssetIds);
};

// The imported fonts, the only ones a user may delete and a document's references name.
const LOCAL_FONT = /^font-local-[0-9a-fA-F]{64}$/;

export function isLibraryFont(assetId: string): boolean {
  return LOCAL_FONT.test(assetId);
}

export function systemFontLabel(font: SystemFont): string {
  return font.displayName || font.family || font.fontId;
}

// The installed fonts whose names hold `query` (ignoring case), at most `limit` of them.
export function matchingSystemFonts(fonts: SystemFont[], query: string, limit: number) {
  const wanted = query.trim().toLowerCase();
  const found = wanted
    ? fonts.filter((font) =>
        [font.displayName, font.family, ...font.aliases].some((name) =>
          name.toLowerCase().includes(wanted),
        ),
      )
    : fonts;
  return { shown: found.slice(0, limit), more: Math.max(0, found.length - limit) };
}

// The font an import added to the catalogue: the one not there before, else the local one named
// as the imported candidate.
export function importedFont(
  before: FontAsset[],
  after: FontAsset[],
  candidate?: SystemFont,
): FontAsset | null {
  const known = new Set(before.map((font) => font.assetId));
  const added = after.find((font) => !known.has(font.assetId) && isLibraryFont(font.assetId));
  if (added) return added;
  if (!candidate) return null;
  return (
    after.find(
      (font) =>
        isLibraryFont(font.assetId) &&
        (font.displayName === candidate.displayName ||
          font.aliases.includes(candidate.displayName)),
    ) ?? null
  );
}

// The file kinds the library takes, for the open dialog.
export const FONT_FILE_FILTERS = [
  { name: '字体文件', extensions: ['ttf', 'otf', 'ttc', 'otc', 'TTF', 'OTF', 'TTC', 'OTC'] },
];
