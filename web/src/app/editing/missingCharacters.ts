// What the edit bar says when the text holds characters that no font at hand shows: which they
// are, and the library font that shows them, which one click chooses, when the engine names one
// the library lists.
import type { FontAsset } from '../../documents/fontAssets';
import type { SourceCheck } from '../../panels/unknownChars';

export interface MissingCharactersNote {
  text: string;
  font: FontAsset | null;
}

export function missingCharactersNote(
  check: SourceCheck,
  fonts: readonly FontAsset[],
): MissingCharactersNote {
  const font = fonts.find((asset) => asset.assetId === check.matchingFont) ?? null;
  if (check.missingCharacters.length === 0) {
    return { text: '无法用这个字体写入文字，请换用其他字体', font };
  }
  const characters = check.missingCharacters.map((c) => `“${c}”`).join('、');
  return {
    text: font
      ? `原字体和已安装的字体都没有字符${characters}，字体“${font.displayName}”有`
      : `原字体和已安装的字体都没有字符${characters}：请删去这些字符，或导入包含它们的字体后选用`,
    font,
  };
}
