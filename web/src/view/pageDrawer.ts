// The drawn pages of one document view, kept in a cache bounded by pixels: the view says which
// pages it wants, most wanted first, and at which scale ("key"); the drawer draws those missing,
// a few at a time (drawSlots.ts), and gives the least recently wanted drawings back once the cache
// is over its budget. A drawing at another key (before a zoom, or from the document shown before)
// is kept as a stand-in until the new one is ready, so a page never blinks empty. Drawings are
// made off-screen and handed to the page's element when it shows them.
import type { DrawSlots } from './drawSlots';

export interface Drawing<C> {
  canvas: C;
  key: number; // the scale it was drawn at; NaN for a stand-in from another document
  pixels: number;
}

export interface DrawerDeps<C> {
  // Starts drawing page `index` at `key`; `cancel` stops it, after which its promise rejects.
  draw: (index: number, key: number) => { promise: Promise<C>; cancel: () => void };
  pixels: (canvas: C) => number;
  // Gives a canvas's memory back.
  discard: (canvas: C) => void;
  // A page no drawing is kept of any more: what was read to draw it may go too.
  forget?: (index: number) => void;
  slots: DrawSlots;
  // Added to a wanted page's rank for its turn at a slot: lower goes first.
  basePriority: number;
  budgetPixels: number;
}

export interface PageDrawer<C> {
  // The pages wanted now, most wanted first, at `key`. Draws of pages no longer wanted, or at
  // another key, are cancelled.
  want: (order: readonly number[], key: number) => void;
  // The drawing shown for a page: at the key wanted when there is one, else a stand-in.
  drawingOf: (index: number) => Drawing<C> | null;
  // Whether drawing the page at the key wanted failed.
  failed: (index: number) => boolean;
  // Whether every page wanted is drawn at the key wanted (or failed).
  idle: () => boolean;
  // A number that changes whenever the page's drawing or failure does.
  stamp: (index: number) => number;
  // Hears of every page whose drawing (or failure) changed.
  subscribe: (listener: (index: number) => void) => () => void;
  // Takes the drawings of another drawer as stand-ins; it keeps none.
  adopt: (other: PageDrawer<C>) => void;
  // Gives every drawing back and draws no more.
  destroy: () => void;
  // The drawings, for adopt; emptied.
  takeAll: () => Map<number, Drawing<C>>;
}

interface Job {
  key: number;
  cancel: () => void;
}

export function createPageDrawer<C>(deps: DrawerDeps<C>): PageDrawer<C> {
  // In order of last use: the first entries go first when the budget is passed.
  let drawings = new Map<number, Drawing<C>>();
  let pixels = 0;
  const jobs = new Map<number, Job>();
  const waiting = new Set<number>();
  const failures = new Map<number, number>(); // page -> key its drawing failed at
  const listeners = new Set<(index: number) => void>();
  const stamps = new Map<number, number>();
  let rank = new Map<number, number>();
  let key = NaN;
  let destroyed = false;

  const notify = (index: number) => {
    stamps.set(index, (stamps.get(index) ?? 0) + 1);
    for (const listener of [...listeners]) listener(index);
  };

  function missing(index: number): boolean {
    return (
      rank.has(index) &&
      drawings.get(index)?.key !== key &&
      !jobs.has(index) &&
      failures.get(index) !== key
    );
  }

  function keep(index: number, drawing: Drawing<C>) {
    const old = drawings.get(index);
    if (old) {
      pixels -= old.pixels;
      deps.discard(old.canvas);
    }
    drawings.delete(index);
    drawings.set(index, drawing);
    pixels += drawing.pixels;
    trim();
  }

  // Gives back the least recently wanted drawings of pages not wanted now, until within budget.
  function trim() {
    for (const [index, drawing] of drawings) {
      if (pixels <= deps.budgetPixels) return;
      if (rank.has(index)) continue;
      drawings.delete(index);
      pixels -= drawing.pixels;
      deps.discard(drawing.canvas);
      if (!jobs.has(index)) deps.forget?.(index);
      notify(index);
    }
  }

  async function draw(index: number) {
    waiting.add(index);
    const release = await deps.slots.acquire(() =>
      destroyed ? Infinity : deps.basePriority + (rank.get(index) ?? Infinity),
    );
    waiting.delete(index);
    if (!release) return;
    if (destroyed || !missing(index)) {
      release();
      return;
    }
    const drawKey = key;
    const started = deps.draw(index, drawKey);
    const job: Job = { key: drawKey, cancel: started.cancel };
    jobs.set(index, job);
    try {
      const canvas = await started.promise;
      // eslint-disable-next-line @typescript-eslint/no-unnecessary-condition -- destroy() may run during the draw
      if (jobs.get(index) === job && !destroyed) {
        jobs.delete(index);
        keep(index, { canvas, key: drawKey, pixels: deps.pixels(canvas) });
        notify(index);
      } else {
        deps.discard(canvas);
      }
    } catch {
      if (jobs.get(index) === job) {
        jobs.delete(index);
        failures.set(index, drawKey);
        notify(index);
      }
    } finally {
      release();
    }
    // Wanted again at another key while it was drawn.
    if (missing(index) && !waiting.has(index)) void draw(index);
  }

  return {
    want(order, nextKey) {
      if (destroyed) return;
      key = nextKey;
      rank = new Map(order.map((index, position) => [index, position]));
      for (const [index, job] of jobs) {
        if (rank.has(index) && job.key === key) continue;
        jobs.delete(index);
        job.cancel();
      }
      // Wanted pages become the most recently used, the most wanted last.
      for (let i = order.length - 1; i >= 0; i -= 1) {
        const index = order[i] ?? -1;
        const drawing = drawings.get(index);
        if (!drawing) continue;
        drawings.delete(index);
        drawings.set(index, drawing);
      }
      for (const index of order) if (missing(index) && !waiting.has(index)) void draw(index);
      trim();
    },
    drawingOf: (index) => drawings.get(index) ?? null,
    failed: (index) => failures.get(index) === key,
    idle: () => [...rank.keys()].every((index) => !missing(index) && !jobs.has(index)),
    stamp: (index) => stamps.get(index) ?? 0,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    adopt(other) {
      for (const [index, drawing] of other.takeAll()) {
        if (drawings.has(index)) {
          deps.discard(drawing.canvas);
          continue;
        }
        drawings.set(index, { ...drawing, key: NaN });
        pixels += drawing.pixels;
        notify(index);
      }
      trim();
    },
    takeAll() {
      const taken = drawings;
      drawings = new Map();
      pixels = 0;
      for (const index of taken.keys()) notify(index);
      return taken;
    },
    destroy() {
      destroyed = true;
      for (const job of jobs.values()) job.cancel();
      jobs.clear();
      for (const drawing of drawings.values()) deps.discard(drawing.canvas);
      drawings.clear();
      pixels = 0;
      listeners.clear();
    },
  };
}
