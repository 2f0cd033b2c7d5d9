// The changed worker, run in node, finds the right page (and the index of a page) in flat and
// nested page trees, and in a flat tree reaches a page without reading the kids before it.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { patchPdfWorker } from './workerPatch';

// A PDF of the numbered objects given (absent numbers are left free), object 1 its catalog.
function pdfOf(objects: Record<number, string>): Uint8Array {
  const highest = Math.max(...Object.keys(objects).map(Number));
  let text = '%PDF-1.7\n';
  const offsets: number[] = [];
  for (let number = 1; number <= highest; number += 1) {
    const body = objects[number];
    if (body === undefined) continue;
    offsets[number] = text.length;
    text += `${number} 0 obj\n${body}\nendobj\n`;
  }
  const start = text.length;
  text += `xref\n0 ${highest + 1}\n0000000000 65535 f \n`;
  for (let number = 1; number <= highest; number += 1) {
    const offset = offsets[number];
    text +=
      offset === undefined
        ? '0000000000 65535 f \n'
        : `${String(offset).padStart(10, '0')} 00000 n \n`;
  }
  text += `trailer\n<< /Size ${highest + 1} /Root 1 0 R >>\nstartxref\n${start}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}

// A page whose width tells which it is.
const page = (parent: number, width: number) =>
  `<< /Type /Page /Parent ${parent} 0 R /MediaBox [0 0 ${width} 100] >>`;

// Pages of widths 101 to 100 + count, all kids of the root (objects 3 onwards).
function flatTree(count: number): Record<number, string> {
  const kids = Array.from({ length: count }, (_, i) => `${i + 3} 0 R`).join(' ');
  const objects: Record<number, string> = {
    1: '<< /Type /Catalog /Pages 2 0 R >>',
    2: `<< /Type /Pages /Kids [${kids}] /Count ${count} >>`,
  };
  for (let i = 0; i < count; i += 1) objects[i + 3] = page(2, 101 + i);
  return objects;
}

let pdfjs: typeof import('pdfjs-dist/legacy/build/pdf.mjs');
let folder: string;

beforeAll(async () => {
  const require = createRequire(import.meta.url);
  const legacy = require.resolve('pdfjs-dist/legacy/build/pdf.worker.mjs');
  folder = mkdtempSync(join(tmpdir(), 'worker-patch-'));
  const worker = join(folder, 'pdf.worker.mjs');
  writeFileSync(worker, patchPdfWorker(readFileSync(legacy, 'utf8')));
  // pdf.js runs the worker's handler in this thread when the page already holds one.
  const changed = (await import(/* @vite-ignore */ pathToFileURL(worker).href)) as {
    WorkerMessageHandler: unknown;
  };
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = {
    WorkerMessageHandler: changed.WorkerMessageHandler,
  };
  pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
}, 60_000);

afterAll(() => {
  delete (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker;
  rmSync(folder, { recursive: true, force: true });
});

// Each page's width, and whether the page found by its reference (as a link names it) is the same.
async function widths(objects: Record<number, string>): Promise<[number, boolean][]> {
  const doc = await pdfjs.getDocument({ data: pdfOf(objects), isEvalSupported: false }).promise;
  try {
    const found: [number, boolean][] = [];
    for (let number = 1; number <= doc.numPages; number += 1) {
      const page = await doc.getPage(number);
      const named = page.ref ? await doc.getPageIndex(page.ref) : null;
      found.push([page.view[2] ?? 0, named === number - 1]);
    }
    return found;
  } finally {
    await doc.destroy();
  }
}

describe('the worker as the build ships it', () => {
  it.each([
    ['a flat tree', flatTree(5), [101, 102, 103, 104, 105]],
    [
      'a nested tree',
      {
        1: '<< /Type /Catalog /Pages 2 0 R >>',
        2: '<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>',
        3: '<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>',
        4: '<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R 9 0 R] /Count 3 >>',
        5: page(3, 101),
        6: page(3, 102),
        7: page(4, 103),
        8: page(4, 104),
        9: page(4, 105),
      },
      [101, 102, 103, 104, 105],
    ],
    [
      // As many kids as pages, yet one kid a subtree: its pages are found by the walk.
      'a root with a one-page subtree among its pages',
      {
        1: '<< /Type /Catalog /Pages 2 0 R >>',
        2: '<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>',
        3: page(2, 101),
        4: '<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count 1 >>',
        5: page(2, 103),
        6: page(4, 102),
      },
      [101, 102, 103],
    ],
  ])('finds every page of %s', async (_, objects, expected) => {
    expect(await widths(objects)).toEqual(expected.map((width) => [width, true]));
  });

  it('reaches a page of a flat tree, and its index, without reading the kids before it', async () => {
    // Page 2's object is missing: a walk from the root stops there, before the last page.
    const objects = flatTree(3);
    delete objects[4];
    const doc = await pdfjs.getDocument({ data: pdfOf(objects), isEvalSupported: false }).promise;
    try {
      expect(doc.numPages).toBe(3);
      expect((await doc.getPage(3)).view[2]).toBe(103);
      expect(await doc.getPageIndex({ num: 5, gen: 0 })).toBe(2);
    } finally {
      await doc.destroy();
    }
  });

  it('refuses a worker it was not written for', () => {
    expect(() => patchPdfWorker('export {};')).toThrow(/not found exactly once/);
  });
});
