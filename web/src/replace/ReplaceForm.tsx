// The query of find and replace: what to find, what to write in its place, and how to match.
import { Search } from 'lucide-react';
import { queryProblem } from '../panels/searchResults';
import type { ReplaceQuery } from './replaceMatches';

interface Props {
  query: ReplaceQuery;
  busy: boolean;
  onChange: (query: Partial<ReplaceQuery>) => void;
  onSearch: () => void;
}

export function ReplaceForm({ query, busy, onChange, onSearch }: Props) {
  const problem = queryProblem(query.find);
  return (
    <form
      className="replace-panel__form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!problem && !busy) onSearch();
      }}
    >
      <div className="search-panel__form">
        <input
          className="search-panel__input"
          type="search"
          name="find"
          value={query.find}
          maxLength={400}
          placeholder="查找内容"
          aria-label="查找内容"
          onChange={(e) => onChange({ find: e.target.value })}
        />
        <button
          type="submit"
          className="panel__icon-button"
          data-action="replace-search"
          disabled={problem !== null || busy}
          title="查找"
        >
          <Search size={16} />
        </button>
      </div>
      <input
        className="search-panel__input replace-panel__replacement"
        type="text"
        name="replacement"
        value={query.replacement}
        maxLength={400}
        placeholder="替换为"
        aria-label="替换为"
        onChange={(e) => onChange({ replacement: e.target.value })}
      />
      <div className="replace-panel__options">
        <label>
          <input
            type="checkbox"
            name="matchCase"
            checked={query.matchCase}
            onChange={(e) => onChange({ matchCase: e.target.checked })}
          />{' '}
          区分大小写
        </label>
        <label>
          <input
            type="checkbox"
            name="wholeWord"
            checked={query.wholeWord}
            onChange={(e) => onChange({ wholeWord: e.target.checked })}
          />{' '}
          全字匹配
        </label>
      </div>
      {problem === 'too-long' && <p className="panel__note">查找内容不能超过 200 个字符。</p>}
    </form>
  );
}
