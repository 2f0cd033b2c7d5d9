// A page's size as pdf.js reads it: unrotated, in points, with its rotation, the geometry the page
// model's boxes are mapped with until the model itself arrives.
import type { PDFPageProxy } from 'pdfjs-dist';
import type { ModelPage } from './pageGeometry';

export function modelPageOf(page: PDFPageProxy): ModelPage {
  const flat = page.getViewport({ scale: 1, rotation: 0 });
  return { width: flat.width, height: flat.height, rotation: page.rotate };
}
