// The search's results by page, each hit with its context, the hit the cursor is on marked. The
// rows are of one height and only those in view (and a few beyond) exist as elements, so that a
// search with tens of thousands of hits costs the page no more than one with a few dozen; the
// list scrolls to the chosen hit.
import { rowAt, rowCount, rowOfHit } from './pageRows';
import type { SearchHits } from './searchHits';
import { useRowWindow } from './useRowWindow';

export const SEARCH_ROW_HEIGHT = 26;

interface Props {
  hits: SearchHits;
  // Changes whenever `hits` grew.
  version: number;
  current: number | null;
  onChoose: (index: number) => void;
}

export function SearchResults({ hits, version, current, onChoose }: Props) {
  const rows = rowCount(hits);
  // A new search's list starts at its top.
  const { scroller, first, last, onScroll } = useRowWindow({
    rows,
    rowHeight: SEARCH_ROW_HEIGHT,
    chosen: current === null ? null : rowOfHit(hits, current),
    start: hits,
  });
  const shown = [];
  for (let row = first; row < last; row += 1) {
    const item = rowAt(hits, row);
    if (!item) break;
    const style = { top: row * SEARCH_ROW_HEIGHT, height: SEARCH_ROW_HEIGHT };
    if (item.kind === 'page') {
      shown.push(
        <div key={`p${row}`} className="search-panel__page" style={style}>
          第 {item.pageIndex + 1} 页 <span className="panel__muted">{item.count} 处</span>
        </div>,
      );
      continue;
    }
    const m = item.match;
    shown.push(
      <button
        type="button"
        key={`h${item.index}`}
        className={
          'search-panel__hit' + (item.index === current ? ' search-panel__hit--current' : '')
        }
        style={style}
        title={m.before + m.text + m.after}
        data-hit-index={item.index}
        onClick={() => onChoose(item.index)}
      >
        <span className="panel__muted">{m.before}</span>
        <mark>{m.text}</mark>
        <span className="panel__muted">{m.after}</span>
      </button>,
    );
  }

  return (
    <div
      ref={scroller}
      className="search-panel__results"
      data-results-version={version}
      data-result-rows={rows}
      onScroll={onScroll}
    >
      <div className="search-panel__rows" style={{ height: rows * SEARCH_ROW_HEIGHT }}>
        {shown}
      </div>
    </div>
  );
}
