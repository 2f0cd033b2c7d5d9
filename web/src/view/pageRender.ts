// Drawing one page of a pdf.js document into a canvas, sharp on high-density screens: the canvas
// holds device pixels, its style the CSS size. A canvas is kept below the size WebKit will draw.
import type { PDFPageProxy, RenderTask } from 'pdfjs-dist';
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

// Starts drawing `page` at `scale` into `canvas`; the task can be cancelled.
export function renderPage(
  page: PDFPageProxy,
  canvas: HTMLCanvasElement,
  scale: number,
): RenderTask {
  const viewport = page.getViewport({ scale: scale * CSS_PER_POINT });
  const ratio = outputScale(viewport.width, viewport.height, window.devicePixelRatio);
  canvas.width = Math.max(1, Math.floor(viewport.width * ratio));
  canvas.height = Math.max(1, Math.floor(viewport.height * ratio));
  canvas.style.width = `${viewport.width}px`;
  canvas.style.height = `${viewport.height}px`;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2d canvas');
  return page.render({
    canvasContext: context,
    viewport,
    transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0],
  });
}

export function isCancelledRender(error: unknown): boolean {
  return (
    typeof error === 'object' &&
    error !== null &&
    (error as { name?: string }).name === 'RenderingCancelledException'
  );
}

// Gives a canvas's pixels back while its page is out of view.
export function clearCanvas(canvas: HTMLCanvasElement) {
  canvas.width = 0;
  canvas.height = 0;
}
