// pdf.js's own viewer component (pdfjs-dist/web/pdf_viewer), of the version the workbench ships,
// set up the way pdf.js's example viewer sets it up: the document read from a URL, every page
// laid out, fitted to the width.
await import('/pdfjs/build/pdf.min.mjs');
await import('/pdfjs/web/pdf_viewer.mjs');

const { getDocument, GlobalWorkerOptions } = globalThis.pdfjsLib;
const { EventBus, PDFLinkService, PDFViewer } = globalThis.pdfjsViewer;

GlobalWorkerOptions.workerSrc = '/pdfjs/build/pdf.worker.min.mjs';

const container = document.getElementById('viewerContainer');
const eventBus = new EventBus();
const linkService = new PDFLinkService({ eventBus });
const viewer = new PDFViewer({ container, eventBus, linkService });
linkService.setViewer(viewer);
eventBus.on('pagesinit', () => {
  viewer.currentScaleValue = 'page-width';
});

const pdf = await getDocument({
  url: '/document.pdf',
  cMapUrl: '/pdfjs/cmaps/',
  cMapPacked: true,
  standardFontDataUrl: '/pdfjs/standard_fonts/',
}).promise;
viewer.setDocument(pdf);
linkService.setDocument(pdf, null);
