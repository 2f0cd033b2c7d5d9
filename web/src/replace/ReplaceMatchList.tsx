// The matches to replace by page, each with its context; the one chosen is the one "replace"
// takes.
import type { ReplaceMatch } from './replaceMatches';

interface Props {
  matches: readonly ReplaceMatch[];
  chosen: number | null;
  onChoose: (index: number) => void;
}

export function ReplaceMatchList({ matches, chosen, onChoose }: Props) {
  const rows = [];
  let page = -1;
  for (const [index, m] of matches.entries()) {
    if (m.pageIndex !== page) {
      page = m.pageIndex;
      const count = matches.filter((other) => other.pageIndex === page).length;
      rows.push(
        <div key={`p${page}`} className="search-panel__page replace-panel__page">
          第 {page + 1} 页 <span className="panel__muted">{count} 处</span>
        </div>,
      );
    }
    rows.push(
      <button
        type="button"
        key={`m${index}`}
        className={
          'search-panel__hit replace-panel__match' +
          (index === chosen ? ' search-panel__hit--current' : '')
        }
        title={m.before + m.text + m.after}
        data-match-index={index}
        onClick={() => onChoose(index)}
      >
        <span className="panel__muted">{m.before}</span>
        <mark>{m.text}</mark>
        <span className="panel__muted">{m.after}</span>
      </button>,
    );
  }
  return <div className="replace-panel__matches">{rows}</div>;
}
