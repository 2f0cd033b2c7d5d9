// Library fonts and documents' own font programs as web fonts of the page, so that the text
// editor shows what the user types in the font the text will be written in. Each font's bytes are
// read once (editor_font_bytes; a document's program is named per revision) and
// added to the page's fonts under a family name of its own; a font the web view cannot load is
// left to the fallback, and the edit itself is still written in it by the engine.
import { invokeBytes } from '../bridge/bridge';

export function webFontFamily(assetId: string): string {
  return `wendle-${assetId.replace(/[^A-Za-z0-9-]/g, '-')}`;
}

const loaded = new Map<string, Promise<string | null>>();

// Loads the font of `assetId` once; resolves with its family name, or null when it cannot be
// shown (the bytes did not come, or the web view refused them).
export function loadWebFont(assetId: string): Promise<string | null> {
  let pending = loaded.get(assetId);
  if (!pending) {
    pending = (async () => {
      let bytes: ArrayBuffer;
      try {
        bytes = await invokeBytes('editor_font_bytes', { assetId });
      } catch {
        // Tried again the next time the font is chosen.
        loaded.delete(assetId);
        return null;
      }
      try {
        const face = new FontFace(webFontFamily(assetId), bytes);
        await face.load();
        document.fonts.add(face);
        return webFontFamily(assetId);
      } catch {
        // The web view refuses these bytes (a document's Type 1 or bare CFF program, say); the
        // same id gives the same bytes, so they are not fetched again.
        return null;
      }
    })();
    loaded.set(assetId, pending);
  }
  return pending;
}

// The CSS font family list that shows `family` first and the interface's font for what it lacks.
export function editingFontStack(family: string | null): string | undefined {
  return family ? `"${family}", var(--font-ui)` : undefined;
}
