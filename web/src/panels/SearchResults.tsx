// The search's results by page, each hit with its context, the hit the cursor is on marked. The
// rows are of one height and only those in view (and a few beyond) exist as elements, so that a
// search with tens of thousands of hits costs the page no more than one with a few dozen; the
// list scrolls to the chosen hit.
import { useEffect, useRef, useState } from 'react';
import { useElementSize } from '../view/useElementSize';
import { rowAt, rowCount, rowOfHit, type SearchHits } from './searchHits';

export const SEARCH_ROW_HEIGHT = 26;
// Rows drawn above and below the view, so that a scroll shows drawn rows before the next render.
const OVERSCAN = 10;

interface Props {
  hits: SearchHits;
  // Changes whenever `hits` grew.
  version: number;
  current: number | null;
  onChoose: (index: number) => void;
}

export function SearchResults({ hits, version, current, onChoose }: Props) {
  const scroller = useRef<HTMLDivElement | null>(null);
  const size = useElementSize(scroller);
  const [top, setTop] = useState(0);
  const height = size?.height ?? 0;
  const rows = rowCount(hits);

  // A new search's list starts at its top.
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
    setTop(0);
  }, [hits]);

  useEffect(() => {
    const view = scroller.current;
    const row = current === null ? null : rowOfHit(hits, current);
    if (!view || row === null) return;
    const rowTop = row * SEARCH_ROW_HEIGHT;
    if (rowTop < view.scrollTop || rowTop + SEARCH_ROW_HEIGHT > view.scrollTop + view.clientHeight)
      view.scrollTop = Math.max(0, rowTop - (view.clientHeight - SEARCH_ROW_HEIGHT) / 2);
  }, [hits, current]);

  const first = Math.max(0, Math.floor(top / SEARCH_ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows, Math.ceil((top + height) / SEARCH_ROW_HEIGHT) + OVERSCAN);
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
      onScroll={(e) => setTop(e.currentTarget.scrollTop)}
    >
      <div className="search-panel__rows" style={{ height: rows * SEARCH_ROW_HEIGHT }}>
        {shown}
      </div>
    </div>
  );
}
