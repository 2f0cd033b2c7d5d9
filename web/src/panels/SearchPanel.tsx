// Search of the whole document: a query box, the results grouped by page with their context,
// the hits shown on the pages and a cursor stepping through them. What it shows is kept for its
// tab when it goes (another tab or panel is shown) and comes back with it.
import { useEffect, useRef, useState } from 'react';
import { Search } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { resumedSearch, type TabSearchMemory } from './keptSearch';
import { useLatest } from './useLatest';
import { useOwnedHighlights } from './useOwnedOutput';
import type { PanelProps } from './panelProps';
import { queryProblem } from './searchResults';
import { SearchCursor } from './SearchCursor';
import { SearchResults } from './SearchResults';
import { useDocumentSearch } from './useDocumentSearch';
import './panels.css';

export interface SearchPanelProps extends PanelProps {
  // What this tab's search panel showed when it last went.
  memory: TabSearchMemory;
}

export function SearchPanel({ doc, call, onGoToPage, memory, ...rest }: SearchPanelProps) {
  const onHighlights = useOwnedHighlights(rest.onHighlights).show;
  const [resumed] = useState(() => resumedSearch(memory.kept(), doc));
  const [query, setQuery] = useState(resumed.query);
  const [current, setCurrent] = useState<number | null>(resumed.current);
  const { run, start, stop, clear } = useDocumentSearch(doc, call, onHighlights, resumed.run);
  const matches = run?.hits.matches ?? [];

  function search(text: string) {
    setCurrent(null);
    start(text);
  }

  // The results come back with their hits on the pages, or are searched again where the document
  // moved on (or the search was cut off) while the panel was away.
  const resume = useLatest(() => {
    if (resumed.searchAgain && !queryProblem(resumed.query)) search(resumed.query);
    else if (resumed.run) onHighlights(resumed.run.hits.highlights.slice());
  });
  useEffect(() => resume.current(), [resume]);
  const keep = useLatest(() => {
    memory.keep({ query, run, current, sessionId: doc.sessionId, revisionId: doc.revisionId });
  });
  useEffect(() => () => keep.current(), [keep]);

  // A new revision moves the text, so the shown hits are searched again on it; the hits of
  // another document are dropped.
  const searchedAt = useRef({ sessionId: doc.sessionId, revisionId: doc.revisionId });
  const documentMoved = useLatest(() => {
    const at = searchedAt.current;
    if (at.sessionId === doc.sessionId && at.revisionId === doc.revisionId) return;
    searchedAt.current = { sessionId: doc.sessionId, revisionId: doc.revisionId };
    if (at.sessionId !== doc.sessionId) {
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
