// The page models of the pages in view, asked for once each and kept for one document state
// (session, revision and shown candidate). The pages wanted together are asked for in one batch
// (at most kPagesPerBatch each). An answer that arrives after the state moved on is dropped,
// however late it comes. A read that fails (a busy engine's deadline, an engine restarting) is
// asked again a few times, waiting longer each time, so that a page does not stay without its
// text until the document next changes. A batch whose answer is too large for the channel is asked
// again at once in halves, down to single pages: a crowded page must not keep its neighbours
// without their text, and asking again for the same batch could not help.
import { errorCode } from '../errors/errorCode';
import type { PageModel } from './pageModel';

// The answers too large for the channel's 4 MiB: the engine's own refusal, or the shell's.
const TOO_LARGE = new Set(['editor_reply_too_large', 'sidecar_reply_too_large']);

// The most pages the shell takes in one batch.
export const kPagesPerBatch = 32;
// The waits before each new ask of pages whose read failed; after the last, the error stays.
export const kRetryDelaysMs = [500, 1500, 4000] as const;

export interface PageModelLoaderDeps {
  // The models of these pages, by page index; rejects when they cannot be read.
  fetch: (sessionId: string, pageIndexes: number[]) => Promise<Map<number, PageModel>>;
  // Called after models arrived or the state changed.
  onChange: () => void;
  // Runs `run` after `ms` milliseconds (setTimeout unless a test gives its own clock).
  later?: (run: () => void, ms: number) => void;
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

  const later = deps.later ?? ((run: () => void, ms: number) => void setTimeout(run, ms));

  function ask(pageIndexes: number[], attempt = 0) {
    const mine = generation;
    for (const index of pageIndexes) asked.add(index);
    deps.fetch(sessionId, pageIndexes).then(
      (answered) => {
        if (mine !== generation) return;
        for (const index of pageIndexes) {
          const model = answered.get(index);
          if (model) {
            models.set(index, model);
            errors.delete(index);
          } else errors.set(index, new Error('editor_pages_response_invalid'));
        }
        deps.onChange();
      },
      (error: unknown) => {
        if (mine !== generation) return;
        const tooLarge = TOO_LARGE.has(errorCode(error) ?? '');
        if (tooLarge && pageIndexes.length > 1) {
          const half = Math.ceil(pageIndexes.length / 2);
          ask(pageIndexes.slice(0, half));
          ask(pageIndexes.slice(half));
          return;
        }
        for (const index of pageIndexes) errors.set(index, error);
        deps.onChange();
        const delay = tooLarge ? undefined : kRetryDelaysMs[attempt];
        if (delay === undefined) return;
        later(() => {
          if (mine === generation) ask(pageIndexes, attempt + 1);
        }, delay);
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
      const fresh = [...new Set(pageIndexes)].filter((index) => !asked.has(index));
      for (let at = 0; at < fresh.length; at += kPagesPerBatch) {
        ask(fresh.slice(at, at + kPagesPerBatch));
      }
    },
    get: (pageIndex) => models.get(pageIndex) ?? null,
    errorOf: (pageIndex) => errors.get(pageIndex) ?? null,
  };
}
