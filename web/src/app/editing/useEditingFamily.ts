// The font family the text being edited is shown in: the library font chosen for it, once the
// page has loaded it; none before, or for no font.
import { useEffect, useState } from 'react';
import { loadWebFont } from '../../shared/webFonts';

export function useEditingFamily(fontAssetId: string | null): string | null {
  const [family, setFamily] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setFamily(null);
    if (fontAssetId) {
      void loadWebFont(fontAssetId).then((loaded) => {
        if (live) setFamily(loaded);
      });
    }
    return () => {
      live = false;
    };
  }, [fontAssetId]);
  return family;
}
