// Page sizes as pdf.js reports them, per document, for laying out pages not yet drawn.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { DEFAULT_PAGE_INFO, pageInfoOf } from './pageInfo';
import type { PageInfo } from './pageInfo';

// A new document starts from the sizes of the one before (a preview or a new revision rarely
// changes them), corrected as its pages load.
export function usePageInfos(pdf: PDFDocumentProxy | null) {
  const [version, changed] = useReducer((n: number) => n + 1, 0);
  const infos = useRef<{ pdf: PDFDocumentProxy | null; map: Map<number, PageInfo> }>({
    pdf: null,
    map: new Map(),
  });
  if (infos.current.pdf !== pdf) infos.current = { pdf, map: new Map(infos.current.map) };
  const record = useCallback((index: number, info: PageInfo) => {
    const old = infos.current.map.get(index);
    if (
      old?.shown.width === info.shown.width &&
      old.shown.height === info.shown.height &&
      old.unrotated.rotation === info.unrotated.rotation
    )
      return;
    infos.current.map.set(index, info);
    changed();
  }, []);
  useEffect(() => {
    if (!pdf) return;
    let live = true;
    pdf.getPage(1).then(
      (page) => live && record(0, pageInfoOf(page)),
      () => {
        // Without the first page's size the pages keep the size they were given.
      },
    );
    return () => {
      live = false;
    };
  }, [pdf, record]);
  const map = infos.current.map;
  const first = map.get(0) ?? DEFAULT_PAGE_INFO;
  return { infoOf: (index: number) => map.get(index) ?? first, record, version };
}
