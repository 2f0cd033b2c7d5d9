import type { PDFDocumentProxy } from 'pdfjs-dist';
import { describe, expect, it } from 'vitest';

import { createDrawSlots } from './drawSlots';
import { createPageDrawer, type DrawerDeps } from './pageDrawer';
import { drawPage } from './pageRender';

// A document whose pages never arrive, as one whose range reads failed or that was destroyed:
// pdf.js then neither answers nor refuses.
const brokenPdf = { getPage: () => new Promise(() => undefined) } as unknown as PDFDocumentProxy;

const settle = async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
};

describe('drawing a page', () => {
  it('ends at once when cancelled while pdf.js still reads the page', async () => {
    const draw = drawPage(brokenPdf, 0, 1, () => undefined);
    const outcome = draw.promise.then(
      () => 'drawn',
      () => 'cancelled',
    );
    draw.cancel();
    expect(await outcome).toBe('cancelled');
  });

  it('gives the shared slot back when the view of a broken document goes', async () => {
    const slots = createDrawSlots(1);
    const drawerOf = (draw: DrawerDeps<string>['draw']) =>
      createPageDrawer<string>({
        draw,
        pixels: () => 1,
        discard: () => undefined,
        slots,
        basePriority: 0,
        budgetPixels: 100,
      });
    const broken = drawerOf((index, scale) => {
      const task = drawPage(brokenPdf, index, scale, () => undefined);
      return { promise: task.promise.then(() => 'never'), cancel: task.cancel };
    });
    broken.want([0], 1);
    await settle();
    const next = drawerOf((index) => ({
      promise: Promise.resolve(`page ${index}`),
      cancel: () => undefined,
    }));
    next.want([0], 1);
    await settle();
    expect(next.drawingOf(0)).toBeNull();

    broken.destroy();
    await settle();
    expect(next.drawingOf(0)?.canvas).toBe('page 0');
  });
});
