// The page models of the pages near the view, for the document state shown; see
// pageModelLoader.ts for how stale answers are dropped.
import { useEffect, useReducer, useRef } from 'react';

import { invoke } from '../bridge/bridge';

import { readPageModels } from './pageModel';
import { createPageModelLoader } from './pageModelLoader';

import type { PageModelLoader } from './pageModelLoader';

export function usePageModels(
  stateKey: string,
  sessionId: string,
  pages: readonly number[],
): PageModelLoader {
  const [, changed] = useReducer((n: number) => n + 1, 0);
  const loader = useRef<PageModelLoader | null>(null);
  loader.current ??= createPageModelLoader({
    fetch: (session, pages) =>
      invoke('editor_pages', readPageModels, { sessionId: session, pages }),
    onChange: changed,
  });
  const current = loader.current;

  useEffect(() => {
    current.reset(stateKey, sessionId);
  }, [current, stateKey, sessionId]);

  useEffect(() => {
    current.want(pages);
  }, [current, stateKey, pages]);

  return current;
}
