// Runs find and replace for the panel: the search, page batch after page batch; then for a
// replacement, the source text check of the units it rewrites, in batches; one text preview of
// every unit the engine can write, shown as the panel's candidate and kept as a draft of the
// revision until it is applied or let go; and its one commit, which makes the whole replacement
// one step of the document's history.
import { useEffect, useReducer, useRef } from 'react';
import { readPreviewReply } from '../documents/replies';
import { numberStacking } from '../documents/stackingOrder';
import type { SearchHit } from '../documents/types';
import type { PagePanelProps } from '../panels/panelProps';
import { searchBatches } from '../panels/searchResults';
import { useCommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import { useOwnedHighlights } from '../panels/useOwnedOutput';
import { usePanelCandidate } from '../panels/usePanelCandidate';
import { readReplaceMatches, type ReplaceMatch } from './replaceMatches';
import { replaceDescription, replaceDraft } from './replaceDrafts';
import { unitUpdates, type UnitUpdate, type UpdateOperation } from './replacePlan';
import { matchesToReplace, noReplace, reduceReplace } from './replaceState';
import { useProblemOffer } from '../shared/problemOffer';
import {
  checkInBatches,
  checkRequest,
  failedOperation,
  previewRefusal,
  readChecks,
} from './sourceChecks';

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
  const candidate = usePanelCandidate(props, action, 'replace');
  const highlights = useOwnedHighlights(props.onHighlights);
  // Moves on with every search, so that the batches of an earlier one are dropped.
  const searchNumber = useRef(0);
  // The units the candidate writes, or would write once the one the preview refused is left out.
  const writing = useRef<UnitUpdate[]>([]);
  const offerProblem = useProblemOffer();

  // Set by a commit: the query is searched again in the revision it made, so that what is left to
  // replace is listed.
  const searchAgain = useRef(false);
  const documentMoved = useLatest(() => {
    searchNumber.current += 1;
    show({ type: 'document-moved' });
    if (searchAgain.current) void search();
    searchAgain.current = false;
  });
  useEffect(() => documentMoved.current(), [documentMoved, doc.sessionId, doc.revisionId]);

  // The matches are drawn on the pages; with none, what another part drew is left as it is.
  useEffect(() => {
    if (state.matches.length > 0) highlights.show(highlightsOf(state.matches));
    else highlights.clear();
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
    const checked = await checkInBatches(updates, (batch) =>
      action.run('editor_source_text_check', readChecks(batch.length), {
        sessionId: doc.sessionId,
        request: checkRequest(doc.revisionId, batch),
      }),
    );
    if (checked) show({ type: 'checked', refusals: checked.refusals });
    return checked?.ready ?? null;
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
    await preview(ready);
  }

  // One preview of every unit in `ready`. A refusal that names one of them is shown with it, and
  // the user may go on without it; any other failure may be reported.
  async function preview(ready: UnitUpdate[]) {
    writing.current = ready;
    const { find, replacement } = state.query;
    const count = ready.reduce((n, u) => n + u.count, 0);
    const description = replaceDescription(count, find, replacement);
    const operations = numberStacking(ready.map((u) => props.updateOperation(u)));
    let refused: UnitUpdate | undefined;
    const made = await action.run(
      'editor_text_preview',
      readPreviewReply,
      { sessionId: doc.sessionId, request: { operations } },
      (error) => {
        const index = failedOperation(error);
        refused = index === null ? undefined : ready[index];
        if (refused) {
          writing.current = ready.filter((u) => u !== refused);
          show({ type: 'preview-refused', refusal: previewRefusal(refused, error) });
        } else {
          offerProblem('preview', error, doc.fileName);
        }
      },
    );
    if (made) {
      candidate.showMade(made, description, replaceDraft(ready, { find, replacement }, Date.now()));
      show({ type: 'previewed' });
    } else if (!refused) {
      show({ type: 'stopped' });
    }
  }

  // Previews the units left once the refused one is out.
  async function retry() {
    show({ type: 'retried' });
    await preview(writing.current);
  }

  async function commit() {
    const replaced = writing.current.reduce((n, u) => n + u.count, 0);
    show({ type: 'commit-started' });
    searchAgain.current = true;
    if (await candidate.commit()) {
      show({ type: 'committed', replaced });
    } else {
      searchAgain.current = false;
      show({ type: 'stopped' });
    }
  }

  function discard() {
    candidate.discard();
    show({ type: 'stopped' });
  }

  return {
    state,
    show,
    action,
    candidate,
    search,
    replace,
    retry,
    commit,
    discard,
    // How many units the retry writes.
    left: () => writing.current.length,
  };
}
