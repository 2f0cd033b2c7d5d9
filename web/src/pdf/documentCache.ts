// Opened PDFs shared by every view that shows them (the pages and the thumbnails of one tab), one
// per source key. A document no view holds any more is destroyed after a short grace, so that a
// view that lets go and takes hold again at once (a re-render, a tab switch back) reuses it.

// `broken` settles when an opened document stops being able to read its bytes; it is then dropped
// so that the next view to ask opens it again.
export type Opener<D> = () => {
  promise: Promise<D>;
  destroy: () => void;
  broken?: Promise<unknown>;
};

export interface CacheDeps {
  schedule: (run: () => void, ms: number) => unknown;
  cancel: (handle: unknown) => void;
  graceMs: number;
}

export interface DocumentCache<D> {
  // Takes hold of the document of `key`, opening it with `open` when it is not open; call
  // release once to let go.
  acquire: (key: string, open: Opener<D>) => { promise: Promise<D>; release: () => void };
  // Keys open now (held, or let go and still within their grace).
  openKeys: () => string[];
}

interface Entry<D> {
  promise: Promise<D>;
  destroy: () => void;
  holders: number;
  pendingDestroy: unknown;
}

export function createDocumentCache<D>(deps: CacheDeps): DocumentCache<D> {
  const entries = new Map<string, Entry<D>>();

  function letGo(key: string, entry: Entry<D>) {
    entry.holders -= 1;
    if (entry.holders > 0) return;
    entry.pendingDestroy = deps.schedule(() => {
      if (entries.get(key) !== entry || entry.holders > 0) return;
      entries.delete(key);
      entry.destroy();
    }, deps.graceMs);
  }

  return {
    acquire(key, open) {
      let entry = entries.get(key);
      if (!entry) {
        const opened = open();
        entry = {
          promise: opened.promise,
          destroy: opened.destroy,
          holders: 0,
          pendingDestroy: null,
        };
        entries.set(key, entry);
        // A document that failed to open, or broke later, is not kept: the next view to ask
        // opens it again.
        const made = entry;
        const drop = () => {
          if (entries.get(key) !== made) return;
          entries.delete(key);
          if (made.pendingDestroy !== null) deps.cancel(made.pendingDestroy);
          made.destroy();
        };
        opened.promise.catch(drop);
        opened.broken?.then(drop, drop);
      }
      if (entry.pendingDestroy !== null) {
        deps.cancel(entry.pendingDestroy);
        entry.pendingDestroy = null;
      }
      entry.holders += 1;
      const held = entry;
      let released = false;
      return {
        promise: held.promise,
        release() {
          if (released) return;
          released = true;
          letGo(key, held);
        },
      };
    },
    openKeys() {
      return [...entries.keys()];
    },
  };
}
