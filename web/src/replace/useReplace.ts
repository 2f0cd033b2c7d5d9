// Runs find and replace for the panel: the search, page batch after page batch; then for a
// replacement, the source text check of the units it rewrites, in batches; one text preview of
// every unit the engine can write, shown as the panel's candidate; and its one commit, which makes
// the whole replacement one step of the document's history.
import { useEffect, useReducer, useRef } from 'react';
import type { SearchHit } from '../documents/types';
import type { PagePanelProps } from '../panels/panelProps';
import { searchBatches } from '../panels/searchResults';
import { useCommandAction } from '../panels/useCommandAction';
import { useOwnedHighlights } from '../panels/useOwnedOutput';
import { usePanelCandidate } from '../panels/usePanelCandidate';
import { readReplaceMatches, type MatchUnit, type ReplaceMatch } from './replaceMatches';
import { batches, unitUpdates, type UnitUpdate } from './replacePlan';
import { matchesToReplace, noReplace, reduceReplace, type Refusal } from './replaceState';
import { checkRequest, readChecks, refusalOf } from './sourceChecks';

// The "update" operation of the text preview that writes `text` into `unit`, made as the text
// editor makes its own.
export type UpdateOperation = (edit: {
  pageIndex: number;
  unit: MatchUnit;
  text: string;
}) => Record<string, unknown>;

export type ReplaceProps = Pick<
  PagePanelProps,
  'doc' | 'call' | 'onPreview' | 'onCommitted' | 'onHighlights'
> & { updateOperation: UpdateOperation };

function highlightsOf(matches: readonly ReplaceMatch[]): SearchHit[] {
  const byPage = new Map<number, SearchHit>();
  for (const m of matches) {
    if (!m.rect) continue;
    const hit = byPage.get(m.pageIndex) ?? { pageIndex: m.pageIndex, rects: [] };
    hit.rects.push(m.rect);
    byPage.set(m.pageIndex, hit);
  }
  return [...byPage.values()];
}

export function useReplace(props: ReplaceProps) {
  const { doc, call } = props;
  const [state, show] = useReducer(reduceReplace, noReplace);
  const action = useCommandAction(call);
  const candidate = usePanelCandidate(props, action, 'text');
  const highlights = useOwnedHighlights(props.onHighlights);
  // Moves on with every search, so that the batches of an earlier one are dropped.
  const searchNumber = useRef(0);
  // The matches the candidate replaces.
  const replacing = useRef(0);

  useEffect(() => {
    searchNumber.current += 1;
    show({ type: 'document-moved' });
  }, [doc.sessionId, doc.revisionId]);

  useEffect(() => {
    highlights.show(highlightsOf(state.matches));
  }, [highlights, state.matches]);

  async function search() {
    const number = ++searchNumber.current;
    show({ type: 'search-started' });
    const args = { sessionId: doc.sessionId, query: state.query.find, revision: doc.revisionId };
    for (const pages of searchBatches(doc.pageCount)) {
      const found = await action.run('editor_search', readReplaceMatches, { ...args, pages });
      if (number !== searchNumber.current) return;
      if (!found) break;
      show({ type: 'matches-found', matches: found });
    }
    show({ type: 'search-ended' });
  }

  async function check(updates: UnitUpdate[]): Promise<UnitUpdate[] | null> {
    const ready: UnitUpdate[] = [];
    const refusals: Refusal[] = [];
    for (const batch of batches(updates)) {
      const results = await action.run('editor_source_text_check', readChecks(batch.length), {
        sessionId: doc.sessionId,
        request: checkRequest(doc.revisionId, batch),
      });
      if (!results) return null;
      results.forEach((result, i) => {
        const update = batch[i];
        if (!update) return;
        if (result.ready) ready.push(update);
        else refusals.push(refusalOf(update, result));
      });
    }
    show({ type: 'checked', refusals });
    return ready;
  }

  async function replace(which: 'one' | 'all') {
    const updates = unitUpdates(matchesToReplace(state, which), state.query.replacement);
    if (updates.length === 0) return;
    show({ type: 'check-started' });
    const ready = await check(updates);
    if (!ready || ready.length === 0) {
      show({ type: 'stopped' });
      return;
    }
    replacing.current = ready.reduce((n, u) => n + u.count, 0);
    const operations = ready.map((u) => props.updateOperation(u));
    const description = `将 ${replacing.current} 处“${state.query.find}”替换为“${state.query.replacement}”`;
    const made = await candidate.preview(operations, description);
    show({ type: made ? 'previewed' : 'stopped' });
  }

  async function commit() {
    show({ type: 'commit-started' });
    const replaced = replacing.current;
    if (await candidate.commit()) show({ type: 'committed', replaced });
    else show({ type: 'stopped' });
  }

  function discard() {
    candidate.discard();
    show({ type: 'stopped' });
  }

  return { state, show, action, candidate, search, replace, commit, discard };
}
