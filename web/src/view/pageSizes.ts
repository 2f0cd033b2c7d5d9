// The size of every page of a document as far as it has been read: a few typed arrays, so that a
// document of tens of thousands of pages costs some bytes a page and nothing else. A page's size
// is read when the page is drawn (pdf.js reads a page's dictionary then anyway); until then it is
// taken to be the size of the first page read, which is right for most documents, or the size the
// same page had in the document shown before (a new revision or a preview rarely changes sizes).
import type { ModelPage } from './pageGeometry';
import { quarterTurns } from './pageGeometry';
import type { Size } from './zoom';

// An A4 page, until any page has been read.
const A4: ModelPage = { width: 595, height: 842, rotation: 0 };

export class PageSizes {
  readonly count: number;
  // Bumped at every change; layouts made from the table compare it.
  version = 0;
  private readonly widths: Float32Array; // unrotated, in points
  private readonly heights: Float32Array;
  private readonly turns: Uint8Array; // clockwise quarter turns
  private readonly read: Uint8Array; // 1 once the page's own size was read
  private anyRead = false;
  // Whether unread pages hold sizes of their own (from the document before), not the first read.
  private readonly seeded: boolean;
  private widest: number | null = null; // shown, in points; recomputed after a change
  private readonly listeners = new Set<() => void>();

  constructor(count: number, seed?: PageSizes) {
    this.count = Math.max(0, Math.floor(count));
    this.seeded = seed?.count === this.count && seed.anyRead;
    if (seed && this.seeded) {
      this.widths = seed.widths.slice();
      this.heights = seed.heights.slice();
      this.turns = seed.turns.slice();
    } else {
      this.widths = new Float32Array(this.count).fill(A4.width);
      this.heights = new Float32Array(this.count).fill(A4.height);
      this.turns = new Uint8Array(this.count);
    }
    this.read = new Uint8Array(this.count);
  }

  // Whether any page's own size has been read (or came from the document before).
  get ready(): boolean {
    return this.anyRead || this.seeded;
  }

  isRead(index: number): boolean {
    return this.read[index] === 1;
  }

  // The page unrotated with its rotation: the geometry its model's boxes are mapped with.
  modelPage(index: number): ModelPage {
    const i = this.clamp(index);
    return {
      width: this.widths[i] ?? A4.width,
      height: this.heights[i] ?? A4.height,
      rotation: (this.turns[i] ?? 0) * 90,
    };
  }

  // The page's size as shown (rotation applied), in points.
  shownSize(index: number): Size {
    const i = this.clamp(index);
    const width = this.widths[i] ?? A4.width;
    const height = this.heights[i] ?? A4.height;
    return (this.turns[i] ?? 0) % 2 === 1 ? { width: height, height: width } : { width, height };
  }

  // The widest page as shown, in points.
  widestShown(): number {
    if (this.widest === null) {
      let widest = 0;
      for (let i = 0; i < this.count; i += 1) widest = Math.max(widest, this.shownSize(i).width);
      this.widest = widest;
    }
    return this.widest;
  }

  // Records a page's size as read; listeners hear of it when it changed anything.
  set(index: number, page: ModelPage): void {
    if (!Number.isInteger(index) || index < 0 || index >= this.count) return;
    if (!(page.width > 0 && page.height > 0)) return;
    const turns = quarterTurns(page.rotation);
    const first = !this.anyRead;
    this.anyRead = true;
    this.read[index] = 1;
    // The first page read makes the table ready, whatever it changed.
    let changed = first;
    if (first && !this.seeded) {
      // Every page not read yet is taken to be the size of the first one read.
      this.widths.fill(page.width);
      this.heights.fill(page.height);
      this.turns.fill(turns);
    }
    const same =
      Math.fround(page.width) === this.widths[index] &&
      Math.fround(page.height) === this.heights[index] &&
      turns === this.turns[index];
    if (!same) {
      this.widths[index] = page.width;
      this.heights[index] = page.height;
      this.turns[index] = turns;
      changed = true;
    }
    if (!changed) return;
    this.version += 1;
    this.widest = null;
    for (const listener of [...this.listeners]) listener();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private clamp(index: number): number {
    return Math.min(Math.max(0, Math.floor(index)), Math.max(0, this.count - 1));
  }
}
