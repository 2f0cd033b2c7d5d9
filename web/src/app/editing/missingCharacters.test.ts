import { describe, expect, it } from 'vitest';
import type { FontAsset } from '../../documents/fontAssets';
import type { SourceCheck } from '../../panels/unknownChars';
import { missingCharactersNote } from './missingCharacters';

const math = { assetId: 'font-local-ab', displayName: 'DejaVu Math TeX Gyre' } as FontAsset;

function check(missing: string[], matchingFont: string | null): SourceCheck {
  return { ready: false, missingCharacters: missing, matchingFont } as SourceCheck;
}

describe('missingCharactersNote', () => {
  it('names the characters and the library font that shows them', () => {
    const note = missingCharactersNote(check(['𝒜'], 'font-local-ab'), [math]);
    expect(note.text).toContain('“𝒜”');
    expect(note.text).toContain('DejaVu Math TeX Gyre');
    expect(note.font).toBe(math);
  });

  it('says what to do when no listed font shows them', () => {
    for (const matching of [null, 'font-local-gone']) {
      const note = missingCharactersNote(check(['𝒜', '𝒞'], matching), [math]);
      expect(note.text).toContain('“𝒜”、“𝒞”');
      expect(note.text).toContain('导入包含它们的字体');
      expect(note.font).toBeNull();
    }
  });
});
