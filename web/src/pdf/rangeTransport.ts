// Feeds pdf.js the bytes of a PDF through the byte commands instead of a network fetch. pdf.js
// asks for spans of whole chunks; each span is answered once, in full, as pdf.js requires. A span
// read before pdf.js asked (the file's last chunk, read with its start) is answered from memory.
import { PDFDataRangeTransport } from 'pdfjs-dist';

import { planRangeReads } from './rangePlan';

import type { RangeReader } from './pdfSource';

export class CommandRangeTransport extends PDFDataRangeTransport {
  private readonly read: RangeReader;
  private readonly onFailure: (error: unknown) => void;
  private aborted = false;
  private prefetched: { begin: number; bytes: Uint8Array } | null;

  constructor(
    length: number,
    initialData: Uint8Array | null,
    read: RangeReader,
    onFailure: (error: unknown) => void,
    prefetched: { begin: number; bytes: Uint8Array } | null = null,
  ) {
    super(length, initialData);
    this.read = read;
    this.onFailure = onFailure;
    this.prefetched = prefetched;
  }

  override requestDataRange(begin: number, end: number): void {
    const ready = this.takePrefetched(begin, end);
    if (ready) {
      // pdf.js takes an answer only after the call that asked for it has returned.
      queueMicrotask(() => {
        if (!this.aborted) this.onDataRange(begin, ready);
      });
      return;
    }
    this.readSpan(begin, end).then(
      (bytes) => {
        if (!this.aborted) this.onDataRange(begin, bytes);
      },
      (error: unknown) => {
        // pdf.js has no way to be told a range failed: the document is reported broken
        // instead.
        if (!this.aborted) this.onFailure(error);
      },
    );
  }

  override abort(): void {
    this.aborted = true;
  }

  // The prefetched bytes of [begin, end) when they hold all of it; used once.
  private takePrefetched(begin: number, end: number): Uint8Array | null {
    const held = this.prefetched;
    const stop = Math.min(end, this.length);
    if (!held || begin < held.begin || stop > held.begin + held.bytes.byteLength) return null;
    this.prefetched = null;
    return held.bytes.subarray(begin - held.begin, stop - held.begin);
  }

  private async readSpan(begin: number, end: number): Promise<Uint8Array> {
    const ranges = planRangeReads(begin, end, this.length);
    const slices = await Promise.all(ranges.map((r) => this.readOnceMore(r.start, r.end)));
    const [only] = slices;
    if (only && slices.length === 1) return only;
    const whole = new Uint8Array(slices.reduce((sum, p) => sum + p.byteLength, 0));
    let at = 0;
    for (const slice of slices) {
      whole.set(slice, at);
      at += slice.byteLength;
    }
    return whole;
  }

  // A read that fails is tried once more before the document is given up: a sidecar that was
  // restarted in between answers the second time.
  private async readOnceMore(start: number, end: number): Promise<Uint8Array> {
    try {
      return await this.checkedRead(start, end);
    } catch {
      if (this.aborted) throw new Error('aborted');
      return this.checkedRead(start, end);
    }
  }

  private async checkedRead(start: number, end: number): Promise<Uint8Array> {
    const bytes = await this.read(start, end);
    if (bytes.byteLength !== end - start + 1) {
      throw new Error(`range ${start}-${end} answered ${bytes.byteLength} bytes`);
    }
    return bytes;
  }
}
