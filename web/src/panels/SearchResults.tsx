// The search's results grouped by page, each with its context; the hit the cursor is on marked.
import type { groupByPage } from './searchResults';

interface Props {
  groups: ReturnType<typeof groupByPage>;
  listIndex: ReadonlyMap<unknown, number>;
  current: number | null;
  onChoose: (index: number) => void;
}

export function SearchResults({ groups, listIndex, current, onChoose }: Props) {
  return (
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
                onClick={() => onChoose(index)}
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
  );
}
