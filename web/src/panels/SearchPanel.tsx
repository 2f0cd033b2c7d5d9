// Search of the whole document: a query box, the results grouped by page with their context,
// the hits shown on the pages and a cursor stepping through them.
import { useEffect, useRef, useState } from 'react';
import { Search } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { useLatest } from './useLatest';
import { useOwnedHighlights } from './useOwnedOutput';
import type { PanelProps } from './panelProps';
import { queryProblem } from './searchResults';
import { SearchCursor } from './SearchCursor';
import { SearchResults } from './SearchResults';
import { useDocumentSearch } from './useDocumentSearch';
import './panels.css';

export function SearchPanel({ doc, call, onGoToPage, ...rest }: PanelProps) {
  const onHighlights = useOwnedHighlights(rest.onHighlights).show;
  const [query, setQuery] = useState('');
  const [current, setCurrent] = useState<number | null>(null);
  const { run, start, stop, clear } = useDocumentSearch(doc, call, onHighlights);
  const matches = run?.hits.matches ?? [];

  function search(text: string) {
    setCurrent(null);
    start(text);
  }

  // A new revision moves the text, so the shown hits are searched again on it; the hits of
  // another document are dropped.
  const searchedSession = useRef(doc.sessionId);
  const documentMoved = useLatest(() => {
    if (searchedSession.current !== doc.sessionId) {
      searchedSession.current = doc.sessionId;
      stop();
      clear();
      setCurrent(null);
      onHighlights([]);
    } else if (run && !queryProblem(run.query)) {
      search(run.query);
    }
  });
  useEffect(() => {
    documentMoved.current();
  }, [documentMoved, doc.sessionId, doc.revisionId]);

  function choose(index: number | null) {
    setCurrent(index);
    const match = index === null ? undefined : matches[index];
    if (match) onGoToPage(match.pageIndex);
  }

  const problem = queryProblem(query);

  return (
    <section className="panel search-panel" aria-label="搜索">
      <form
        className="search-panel__form"
        onSubmit={(e) => {
          e.preventDefault();
          if (!problem) search(query);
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
          count={matches.length}
          pageCount={doc.pageCount}
          current={current}
          onChoose={choose}
        />
      )}
      {run?.error != null && <p className="panel__error">{errorMessage(run.error)}</p>}
      {run && run.hits.failedPages.length > 0 && (
        <p className="panel__note">
          以下页面搜索失败：{run.hits.failedPages.map((p) => `第 ${p + 1} 页`).join('、')}
        </p>
      )}
      {run?.done && run.hits.noTextPages.length > 0 && (
        <p className="panel__note">有 {run.hits.noTextPages.length} 页没有可搜索的文字。</p>
      )}
      {run && (
        <SearchResults hits={run.hits} version={run.version} current={current} onChoose={choose} />
      )}
    </section>
  );
}
