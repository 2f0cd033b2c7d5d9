// What the views of one open PDF share: its page-size table, the drawings of its pages and those
// of its thumbnails. Made when the first view shows the document, from what the document shown
// before had (its sizes as a first guess, its drawings as stand-ins), and given back a moment
// after the last view lets go of it.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { createDrawSlots } from './drawSlots';
import { createPageDrawer } from './pageDrawer';
import type { PageDrawer } from './pageDrawer';
import { modelPageOf } from './pageInfo';
import { discardCanvas, drawPage, drawThumbnail } from './pageRender';
import { PageSizes } from './pageSizes';

export interface DocumentView {
  pdf: PDFDocumentProxy;
  sizes: PageSizes;
  pages: PageDrawer<HTMLCanvasElement>;
  thumbnails: PageDrawer<HTMLCanvasElement>;
  // Settles once a page has been drawn in the view (or has failed to be): thumbnails wait for it,
  // so that the first page is not kept waiting by pictures of itself and its neighbours.
  pagesDrawn: Promise<void>;
}

// Drawn pages kept, in device pixels: about eight pages fitted to a wide window, beyond the pages
// wanted (which are always kept).
const PAGE_BUDGET = 16_000_000;
// Thumbnails kept: some hundred of them.
const THUMBNAIL_BUDGET = 2_000_000;
// Thumbnails wait for every page wanted in the view.
const THUMBNAIL_PRIORITY = 1_000_000;
// A view let go by every component is given back after this long.
const GRACE_MS = 2000;

// One page at a time: drawing shares the main thread, so a second page drawn beside the one most
// wanted would only delay it.
const slots = createDrawSlots(1);

interface Held {
  view: DocumentView;
  holders: number;
  timer: ReturnType<typeof setTimeout> | null;
}

const views = new Map<PDFDocumentProxy, Held>();

function create(pdf: PDFDocumentProxy, before: DocumentView | null): DocumentView {
  const sizes = new PageSizes(pdf.numPages, before?.sizes);
  // A page's resources go once neither its drawing nor its thumbnail is kept.
  const forget = (index: number) => {
    if (view.pages.drawingOf(index) || view.thumbnails.drawingOf(index)) return;
    void pdf.getPage(index + 1).then(
      (page) => page.cleanup(),
      () => undefined,
    );
  };
  const pages = createPageDrawer<HTMLCanvasElement>({
    draw: (index, scale) =>
      drawPage(pdf, index, scale, (page) => sizes.set(index, modelPageOf(page))),
    pixels: (canvas) => canvas.width * canvas.height,
    discard: discardCanvas,
    forget,
    slots,
    basePriority: 0,
    budgetPixels: PAGE_BUDGET,
  });
  const thumbnails = createPageDrawer<HTMLCanvasElement>({
    // A page drawn in the view is shrunk rather than drawn again (not a stand-in from the
    // document shown before).
    draw: (index, width) => {
      const drawn = pages.drawingOf(index);
      return drawThumbnail(
        pdf,
        index,
        width,
        drawn && !Number.isNaN(drawn.key) ? drawn.canvas : undefined,
      );
    },
    pixels: (canvas) => canvas.width * canvas.height,
    discard: discardCanvas,
    forget,
    slots,
    basePriority: THUMBNAIL_PRIORITY,
    budgetPixels: THUMBNAIL_BUDGET,
  });
  let drawn: () => void = () => undefined;
  const pagesDrawn = new Promise<void>((resolve) => (drawn = resolve));
  const stop = pages.subscribe((index) => {
    const drawing = pages.drawingOf(index);
    if ((!drawing || Number.isNaN(drawing.key)) && !pages.failed(index)) return;
    drawn();
    stop();
  });
  const view: DocumentView = { pdf, sizes, pages, thumbnails, pagesDrawn };
  if (before?.pdf.numPages === pdf.numPages) {
    pages.adopt(before.pages);
    thumbnails.adopt(before.thumbnails);
  }
  return view;
}

function giveBack(pdf: PDFDocumentProxy, held: Held) {
  held.timer = setTimeout(() => {
    if (views.get(pdf) !== held || held.holders > 0) return;
    views.delete(pdf);
    held.view.pages.destroy();
    held.view.thumbnails.destroy();
  }, GRACE_MS);
}

// The view of `pdf`, made from `before` when there is none yet. A view no component holds is
// given back after a grace.
export function documentViewOf(pdf: PDFDocumentProxy, before: DocumentView | null): DocumentView {
  let held = views.get(pdf);
  if (!held) {
    held = { view: create(pdf, before), holders: 0, timer: null };
    views.set(pdf, held);
    // Made during a render that never committed: nobody will let go of it.
    giveBack(pdf, held);
  }
  return held.view;
}

// Holds the view of `pdf` until the returned function is called.
export function holdDocumentView(pdf: PDFDocumentProxy): () => void {
  const held = views.get(pdf);
  if (!held) return () => undefined;
  held.holders += 1;
  if (held.timer !== null) clearTimeout(held.timer);
  held.timer = null;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    held.holders -= 1;
    if (held.holders === 0) giveBack(pdf, held);
  };
}
