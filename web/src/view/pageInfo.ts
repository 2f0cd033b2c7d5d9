// A page's size as pdf.js reads it: in points as shown (rotation applied) and unrotated with its
// rotation, the geometry the page model's boxes are mapped with until the model itself arrives.
import type { PDFPageProxy } from 'pdfjs-dist';
import type { ModelPage } from './pageGeometry';
import type { Size } from './zoom';

export interface PageInfo {
  shown: Size;
  unrotated: ModelPage;
}

export function pageInfoOf(page: PDFPageProxy): PageInfo {
  const shown = page.getViewport({ scale: 1 });
  const flat = page.getViewport({ scale: 1, rotation: 0 });
  return {
    shown: { width: shown.width, height: shown.height },
    unrotated: { width: flat.width, height: flat.height, rotation: page.rotate },
  };
}

// An A4 page, for the moment before the first page's size is known.
export const DEFAULT_PAGE_INFO: PageInfo = {
  shown: { width: 595, height: 842 },
  unrotated: { width: 595, height: 842, rotation: 0 },
};
