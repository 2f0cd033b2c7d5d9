// The font library the text editor offers, read again whenever the shell says it changed or the
// font panel changed it.
import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { readFontAssets, type FontAsset } from '../../documents/fontAssets';
import { useBridgeEvent } from '../../shared/useBridgeEvent';

export function useFonts(onError: (error: unknown) => void): {
  fonts: FontAsset[];
  reload: () => void;
} {
  const [fonts, setFonts] = useState<FontAsset[]>([]);
  const load = useCallback(() => {
    invoke('editor_fonts', readFontAssets).then(setFonts).catch(onError);
  }, [onError]);
  useEffect(load, [load]);
  useBridgeEvent('editor-font-library-changed', load);
  return { fonts, reload: load };
}
