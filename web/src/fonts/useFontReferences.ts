// Which library fonts each open document uses, as the shell must know them: a font the user
// deletes while a document uses it is deleted only once no document does. A font counts as used
// from the first committed edit written in it; a closed document uses none.
import { useCallback, useEffect, useRef } from 'react';
import { invoke } from '../bridge/bridge';
import { isLibraryFont, readDeletedFonts } from './fontLibrary';

export function useFontReferences(
  sessionIds: readonly string[],
  onFontsDeleted: () => void,
  onError: (error: unknown) => void,
) {
  const used = useRef(new Map<string, Set<string>>());
  const latest = useRef({ onFontsDeleted, onError });
  latest.current = { onFontsDeleted, onError };

  const send = useCallback((sessionId: string, assetIds: string[]) => {
    invoke('editor_set_font_references', readDeletedFonts, { sessionId, assetIds }).then(
      (deleted) => {
        if (deleted.length > 0) latest.current.onFontsDeleted();
      },
      (error: unknown) => latest.current.onError(error),
    );
  }, []);

  const fontCommitted = useCallback(
    (sessionId: string, assetId: string) => {
      if (!isLibraryFont(assetId)) return;
      const fonts = used.current.get(sessionId) ?? new Set<string>();
      if (fonts.has(assetId)) return;
      fonts.add(assetId);
      used.current.set(sessionId, fonts);
      send(sessionId, [...fonts]);
    },
    [send],
  );

  const open = sessionIds.join('\n');
  useEffect(() => {
    const still = new Set(open.split('\n'));
    for (const sessionId of [...used.current.keys()]) {
      if (still.has(sessionId)) continue;
      used.current.delete(sessionId);
      send(sessionId, []);
    }
  }, [open, send]);

  return fontCommitted;
}
