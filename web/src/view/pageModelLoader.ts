// The page models of the pages in view, asked for once each and kept for one document state
// (session, revision and shown candidate). An answer that arrives after the state moved on is
// dropped, however late it comes.
import type { PageModel } from './pageModel';

export interface PageModelLoaderDeps {
  // The page's model; rejects when it cannot be read.
  fetch: (sessionId: string, pageIndex: number) => Promise<PageModel>;
  // Called after a model arrived or the state changed.
  onChange: () => void;
}

export interface PageModelLoader {
  // Starts a new document state; what was loaded or asked for before is forgotten.
  reset: (stateKey: string, sessionId: string) => void;
  // Asks for the models of these pages that are neither loaded nor on their way.
  want: (pageIndexes: Iterable<number>) => void;
  get: (pageIndex: number) => PageModel | null;
  // The error of a page whose model could not be read.
  errorOf: (pageIndex: number) => unknown;
}

export function createPageModelLoader(deps: PageModelLoaderDeps): PageModelLoader {
  let stateKey = '';
  let sessionId = '';
  let generation = 0;
  let models = new Map<number, PageModel>();
  let errors = new Map<number, unknown>();
  let asked = new Set<number>();

  function ask(pageIndex: number) {
    const mine = generation;
    asked.add(pageIndex);
    deps.fetch(sessionId, pageIndex).then(
      (model) => {
        if (mine !== generation) return;
        models.set(pageIndex, model);
        deps.onChange();
      },
      (error: unknown) => {
        if (mine !== generation) return;
        errors.set(pageIndex, error);
        deps.onChange();
      },
    );
  }

  return {
    reset(nextKey, nextSession) {
      if (nextKey === stateKey) return;
      stateKey = nextKey;
      sessionId = nextSession;
      generation += 1;
      models = new Map();
      errors = new Map();
      asked = new Set();
      deps.onChange();
    },
    want(pageIndexes) {
      if (stateKey === '') return;
      for (const index of pageIndexes) if (!asked.has(index)) ask(index);
    },
    get: (pageIndex) => models.get(pageIndex) ?? null,
    errorOf: (pageIndex) => errors.get(pageIndex) ?? null,
  };
}
