// The font library the text editor offers, read again whenever the shell says it changed or the
// font panel changed it, and which of its fonts each open document uses (useFontReferences).
import { useCallback, useEffect, useMemo, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { readFontAssets, type FontAsset } from '../../documents/fontAssets';
import { useFontReferences } from '../../fonts/useFontReferences';
import { useBridgeEvent } from '../../shared/useBridgeEvent';
import type { Tab } from '../tabs/tabs';

export function useFonts(
  tabs: Tab[],
  onError: (error: unknown) => void,
): {
  fonts: FontAsset[];
  reloadFonts: () => void;
  // A committed edit of the session `sessionId` was written in the library font `fontAssetId`.
  fontCommitted: (sessionId: string, fontAssetId: string) => void;
} {
  const [fonts, setFonts] = useState<FontAsset[]>([]);
  const load = useCallback(() => {
    invoke('editor_fonts', readFontAssets).then(setFonts).catch(onError);
  }, [onError]);
  useEffect(load, [load]);
  useBridgeEvent('editor-font-library-changed', load);
  const fontCommitted = useFontReferences(
    useMemo(() => tabs.flatMap((t) => (t.doc ? [t.doc.sessionId] : [])), [tabs]),
    load,
    onError,
  );
  return { fonts, reloadFonts: load, fontCommitted };
}
