// Drawing one page of a pdf.js document into a canvas of its own, sharp on high-density screens:
// the canvas holds device pixels, its style the CSS size. A canvas is kept below the size WebKit
// will draw. pdf.js reads and prepares the page in its worker; the painting itself is done here,
// in slices that leave the main thread free between them.
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import { CSS_PER_POINT } from './zoom';

const MAX_CANVAS_PIXELS = 16_777_216;

// Device pixels per CSS pixel for a canvas of this CSS size: the screen's ratio, lowered for a
// page so large that the canvas would pass the limit.
export function outputScale(cssWidth: number, cssHeight: number, devicePixelRatio: number): number {
  const wanted = devicePixelRatio > 0 && Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1;
  const area = cssWidth * cssHeight;
  if (!(area > 0)) return wanted;
  return Math.min(wanted, Math.sqrt(MAX_CANVAS_PIXELS / area));
}

// A canvas of `cssWidth` x `cssHeight` CSS pixels, and its 2D context: opaque (pdf.js paints the
// paper white), which makes it cheaper to show.
function pageCanvas(cssWidth: number, cssHeight: number) {
  const canvas = document.createElement('canvas');
  const ratio = outputScale(cssWidth, cssHeight, window.devicePixelRatio);
  canvas.width = Math.max(1, Math.floor(cssWidth * ratio));
  canvas.height = Math.max(1, Math.floor(cssHeight * ratio));
  canvas.style.width = `${cssWidth}px`;
  canvas.style.height = `${cssHeight}px`;
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) throw new Error('no 2d canvas');
  return { canvas, context, ratio };
}

function render(page: PDFPageProxy, scale: number) {
  const viewport = page.getViewport({ scale: scale * CSS_PER_POINT });
  const { canvas, context, ratio } = pageCanvas(viewport.width, viewport.height);
  const task: RenderTask = page.render({
    canvasContext: context,
    viewport,
    transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0],
  });
  return { canvas, task };
}

export interface DrawTask {
  promise: Promise<HTMLCanvasElement>;
  cancel: () => void;
}

// Draws page `index` (0-based) into a new canvas at the scale `scaleOf` gives once pdf.js has read
// the page. Cancelling stops it and its promise rejects at once, whatever it waits for: a page
// whose bytes never come (its document broke when a read failed, or was destroyed) leaves pdf.js
// waiting for good, and a draw that waited with it would keep its drawing slot, which every page
// of the window shares, from the pages drawn after it.
function drawCancellable(
  pdf: PDFDocumentProxy,
  index: number,
  scaleOf: (page: PDFPageProxy) => number,
): DrawTask {
  let task: RenderTask | null = null;
  let stop: (error: Error) => void = () => undefined;
  const cancelled = new Promise<never>((_, reject) => {
    stop = reject;
  });
  // Only ever raced: a cancel after the draw ended is nobody's error.
  cancelled.catch(() => undefined);
  const promise = (async () => {
    const page = await Promise.race([pdf.getPage(index + 1), cancelled]);
    const drawn = render(page, scaleOf(page));
    task = drawn.task;
    try {
      await Promise.race([drawn.task.promise, cancelled]);
    } catch (error) {
      discardCanvas(drawn.canvas);
      throw error;
    }
    return drawn.canvas;
  })();
  return {
    promise,
    cancel() {
      stop(new Error('cancelled'));
      task?.cancel();
    },
  };
}

// Draws a page at `scale`; `onPage` hears of the page once pdf.js has read it (its size is then
// known).
export function drawPage(
  pdf: PDFDocumentProxy,
  index: number,
  scale: number,
  onPage: (page: PDFPageProxy) => void,
): DrawTask {
  return drawCancellable(pdf, index, (page) => {
    onPage(page);
    return scale;
  });
}

// The thumbnail of a page, `width` CSS pixels wide: `drawn` (the page as drawn in the view)
// shrunk when there is one, else the page drawn small.
export function drawThumbnail(
  pdf: PDFDocumentProxy,
  index: number,
  width: number,
  drawn: HTMLCanvasElement | undefined,
): DrawTask {
  if (drawn && drawn.width > 0) {
    const { canvas, context } = pageCanvas(width, (width * drawn.height) / drawn.width);
    context.imageSmoothingQuality = 'high';
    context.drawImage(drawn, 0, 0, canvas.width, canvas.height);
    return { promise: Promise.resolve(canvas), cancel: () => undefined };
  }
  return drawCancellable(
    pdf,
    index,
    (page) => width / (page.getViewport({ scale: 1 }).width * CSS_PER_POINT),
  );
}

// Gives a canvas's pixels back at once, rather than when it is collected.
export function discardCanvas(canvas: HTMLCanvasElement) {
  canvas.remove();
  canvas.width = 0;
  canvas.height = 0;
}
