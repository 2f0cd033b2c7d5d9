// Search of the whole document: a query box, the results grouped by page with their context,
// the hits shown on the pages and a cursor stepping through them.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ChevronDown, ChevronUp, Search } from 'lucide-react';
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
  stepHit,
  toHighlights,
  type SearchBatchResult,
} from './searchResults';
import './panels.css';

interface RunState {
  query: string;
  result: SearchBatchResult;
  searchedPages: number;
  done: boolean;
  error: unknown;
}

export function SearchPanel({ doc, call, onGoToPage, ...rest }: PanelProps) {
  const onHighlights = useOwnedHighlights(rest.onHighlights).show;
  const [query, setQuery] = useState('');
  const [run, setRun] = useState<RunState | null>(null);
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
    let state: RunState = {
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
        <div className="search-panel__bar">
          <span className="search-panel__count" data-search-count={hits.length}>
            {searchSummary(run, hits.length, doc.pageCount, current)}
          </span>
          <button
            type="button"
            className="panel__icon-button"
            title="上一个"
            disabled={hits.length === 0}
            onClick={() => choose(stepHit(current, hits.length, -1))}
          >
            <ChevronUp size={16} />
          </button>
          <button
            type="button"
            className="panel__icon-button"
            title="下一个"
            disabled={hits.length === 0}
            onClick={() => choose(stepHit(current, hits.length, 1))}
          >
            <ChevronDown size={16} />
          </button>
        </div>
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
      <div className="search-panel__results">
        {groups.map((group) => (
          <div key={group.pageIndex} className="search-panel__group">
            <div className="search-panel__page">
              第 {group.pageIndex + 1} 页{' '}
              <span className="panel__muted">{group.matches.length} 处</span>
            </div>
            {group.matches.map((m) => {
              const index = listIndex.get(m) ?? -1;
              return (
                <button
                  type="button"
                  key={`${m.id}-${index}`}
                  className={
                    'search-panel__hit' + (index === current ? ' search-panel__hit--current' : '')
                  }
                  onClick={() => choose(index)}
                >
                  <span className="panel__muted">{m.before}</span>
                  <mark>{m.text}</mark>
                  <span className="panel__muted">{m.after}</span>
                </button>
              );
            })}
          </div>
        ))}
      </div>
    </section>
  );
}

function searchSummary(run: RunState, count: number, pageCount: number, current: number | null) {
  if (!run.done) return `正在搜索… ${run.searchedPages}/${pageCount} 页，${count} 处`;
  if (count === 0) return run.error ? '搜索未完成' : '没有找到结果';
  return current === null ? `共 ${count} 处` : `第 ${current + 1} / ${count} 处`;
}
