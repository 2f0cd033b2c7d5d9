// The font library the text editor offers, read again whenever the shell says it changed.
import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { useBridgeEvent } from './useBridgeEvent';

export interface FontAsset {
  assetId: string;
  family: string;
  displayName: string;
}

export function useFonts(onError: (error: unknown) => void): FontAsset[] {
  const [fonts, setFonts] = useState<FontAsset[]>([]);
  const load = useCallback(() => {
    invoke<FontAsset[]>('editor_fonts')
      .then((list) => setFonts(Array.isArray(list) ? list : []))
      .catch(onError);
  }, [onError]);
  useEffect(load, [load]);
  useBridgeEvent('editor-font-library-changed', load);
  return fonts;
}

export function fontLabel(font: FontAsset): string {
  return font.displayName || font.family || font.assetId;
}
