// What a tab's search panel held when it went (the user went to another tab, or to another side
// panel), so that coming back shows the same query, results and chosen hit.
import type { SearchRun } from './searchHits';

export interface KeptSearch {
  query: string;
  run: SearchRun | null;
  current: number | null;
  // The document the results were found in.
  sessionId: string;
  revisionId: string;
}

// One tab's kept search, as its search panel reads it when it comes and writes it when it goes.
export interface TabSearchMemory {
  kept: () => KeptSearch | undefined;
  keep: (search: KeptSearch) => void;
}

// Where the panel starts: what was kept, and whether its query is to be searched again.
export interface ResumedSearch {
  query: string;
  run: SearchRun | null;
  current: number | null;
  searchAgain: boolean;
}

// Results of another session (the document was opened again) are dropped, the query stays;
// results of an earlier revision, or a search cut off when the panel went, are searched again and
// shown meanwhile.
export function resumedSearch(
  kept: KeptSearch | undefined,
  doc: { sessionId: string; revisionId: string },
): ResumedSearch {
  if (!kept) return { query: '', run: null, current: null, searchAgain: false };
  const { query, run, current } = kept;
  if (kept.sessionId !== doc.sessionId || run === null)
    return { query, run: null, current: null, searchAgain: false };
  const searchAgain = kept.revisionId !== doc.revisionId || !run.done;
  return { query, run, current: searchAgain ? null : current, searchAgain };
}

// Each open tab's search as its panel last showed it. Not React state: the panel that goes
// writes it and the one that comes reads it, possibly within one moment (the user clicks another
// panel and back at once), which a state update would reach too late; and nothing is drawn from
// it.
export class KeptSearches {
  readonly #byTab = new Map<string, KeptSearch>();

  kept(tabKey: string): KeptSearch | undefined {
    return this.#byTab.get(tabKey);
  }

  keep(tabKey: string, search: KeptSearch): void {
    this.#byTab.set(tabKey, search);
  }

  // A closed tab's results are let go.
  keepOnly(tabKeys: readonly string[]): void {
    for (const key of [...this.#byTab.keys()]) if (!tabKeys.includes(key)) this.#byTab.delete(key);
  }
}
