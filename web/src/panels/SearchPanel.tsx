// Search of the whole document: a query box, the results grouped by page with their context,
// the hits shown on the pages and a cursor stepping through them.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Search } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from './callOutcome';
import { useLatest } from './useLatest';
import { useOwnedHighlights } from './useOwnedOutput';
import type { PanelProps } from './panelProps';
import {
  emptySearch,
  groupByPage,
  mergeSearch,
  orderedMatches,
  queryProblem,
  readSearchReply,
  searchBatches,
  toHighlights,
  type SearchRun,
} from './searchResults';
import { SearchCursor } from './SearchCursor';
import { SearchResults } from './SearchResults';
import './panels.css';

export function SearchPanel({ doc, call, onGoToPage, ...rest }: PanelProps) {
  const onHighlights = useOwnedHighlights(rest.onHighlights).show;
  const [query, setQuery] = useState('');
  const [run, setRun] = useState<SearchRun | null>(null);
  const [current, setCurrent] = useState<number | null>(null);
  // Each search has its own number; the answers of a search that was replaced are ignored.
  const runNumber = useRef(0);

  const hits = useMemo(() => (run ? orderedMatches(run.result.matches) : []), [run]);
  const groups = useMemo(() => (run ? groupByPage(run.result.matches) : []), [run]);
  const listIndex = useMemo(() => new Map(hits.map((m, i) => [m, i])), [hits]);

  async function search(text: string) {
    const number = ++runNumber.current;
    setCurrent(null);
    onHighlights([]);
    let state: SearchRun = {
      query: text,
      result: emptySearch(),
      searchedPages: 0,
      done: false,
      error: null,
    };
    setRun(state);
    for (const pages of searchBatches(doc.pageCount)) {
      const outcome = await outcomeOf(
        call('editor_search', readSearchReply, {
          sessionId: doc.sessionId,
          pages,
          query: text,
          revision: doc.revisionId,
        }),
      );
      if (number !== runNumber.current || outcome === null) return;
      if (!outcome.ok) {
        state = { ...state, done: true, error: outcome.error };
        setRun(state);
        return;
      }
      const result = mergeSearch(state.result, outcome.value);
      state = { ...state, result, searchedPages: state.searchedPages + pages.length };
      setRun(state);
      onHighlights(toHighlights(result.matches));
    }
    setRun({ ...state, done: true });
  }

  // A new revision moves the text, so the shown hits are searched again on it; the hits of
  // another document are dropped.
  const searchedSession = useRef(doc.sessionId);
  const documentMoved = useLatest(() => {
    if (searchedSession.current !== doc.sessionId) {
      searchedSession.current = doc.sessionId;
      runNumber.current += 1;
      setRun(null);
      setCurrent(null);
      onHighlights([]);
    } else if (run && !queryProblem(run.query)) {
      void search(run.query);
    }
  });
  useEffect(() => {
    documentMoved.current();
  }, [documentMoved, doc.sessionId, doc.revisionId]);

  useEffect(
    () => () => {
      runNumber.current += 1;
    },
    [],
  );

  function choose(index: number | null) {
    setCurrent(index);
    if (index !== null && hits[index]) onGoToPage(hits[index].pageIndex);
  }

  const problem = queryProblem(query);

  return (
    <section className="panel search-panel" aria-label="搜索">
      <form
        className="search-panel__form"
        onSubmit={(e) => {
          e.preventDefault();
          if (!problem) void search(query);
        }}
      >
        <input
          className="search-panel__input"
          type="search"
          value={query}
          maxLength={400}
          placeholder="在文档中搜索"
          onChange={(e) => setQuery(e.target.value)}
        />
        <button
          type="submit"
          className="panel__icon-button"
          disabled={problem !== null}
          title="搜索"
        >
          <Search size={16} />
        </button>
      </form>
      {problem === 'too-long' && <p className="panel__note">搜索内容不能超过 200 个字符。</p>}
      {run && (
        <SearchCursor
          run={run}
          count={hits.length}
          pageCount={doc.pageCount}
          current={current}
          onChoose={choose}
        />
      )}
      {run?.error != null && <p className="panel__error">{errorMessage(run.error)}</p>}
      {run && run.result.failedPages.length > 0 && (
        <p className="panel__note">
          以下页面搜索失败：{run.result.failedPages.map((p) => `第 ${p + 1} 页`).join('、')}
        </p>
      )}
      {run?.done && run.result.noTextPages.length > 0 && (
        <p className="panel__note">有 {run.result.noTextPages.length} 页没有可搜索的文字。</p>
      )}
      <SearchResults groups={groups} listIndex={listIndex} current={current} onChoose={choose} />
    </section>
  );
}
