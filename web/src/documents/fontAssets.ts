// The font library as editor_fonts answers it: the fonts the text editor and the repair of
// unknown characters offer.
import {
  listOf,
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
  };
};

const readFontList = listOf(readFontAsset);

export const readFontAssets: ReplyReader<FontAsset[]> = (reply) =>
  readFontList(reply)?.filter((font): font is FontAsset => font !== null);

export function fontLabel(font: FontAsset): string {
  return font.displayName || font.family || font.assetId;
}
