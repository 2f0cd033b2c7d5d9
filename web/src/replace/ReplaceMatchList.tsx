// The matches to replace by page, each with its context; the one chosen is the one "replace"
// takes. The rows are of one height and only those in view (and a few beyond) exist as elements,
// so that a common word's thousands of matches cost the panel no more than a few dozen; the list
// scrolls to the chosen match, and the arrow keys, Home and End move the choice, the focus with it.
import { useEffect, useMemo, useRef, type KeyboardEvent } from 'react';
import { pageSpans, rowAt, rowCount, rowOfHit } from '../panels/pageRows';
import { useRowWindow } from '../panels/useRowWindow';
import { matchAfterKey } from './matchListKeys';
import type { ReplaceMatch } from './replaceMatches';

export const MATCH_ROW_HEIGHT = 26;

interface Props {
  matches: readonly ReplaceMatch[];
  chosen: number | null;
  onChoose: (index: number) => void;
}

export function ReplaceMatchList({ matches, chosen, onChoose }: Props) {
  const list = useMemo(() => ({ matches, pages: pageSpans(matches) }), [matches]);
  const rows = rowCount(list);
  // Another search's list starts empty, and at its top.
  const { scroller, first, last, onScroll } = useRowWindow({
    rows,
    rowHeight: MATCH_ROW_HEIGHT,
    chosen: chosen === null ? null : rowOfHit(list, chosen),
    start: matches.length === 0,
  });

  // A match chosen by key takes the focus once its row is drawn, which may be a render after the
  // list scrolled to it.
  const focusDue = useRef<number | null>(null);
  useEffect(() => {
    if (focusDue.current === null) return;
    const row = scroller.current?.querySelector<HTMLElement>(
      `[data-match-index="${focusDue.current}"]`,
    );
    if (!row) return;
    focusDue.current = null;
    row.focus({ preventScroll: true });
  }, [scroller, chosen, first, last]);

  function onKeyDown(e: KeyboardEvent) {
    const next = matchAfterKey(e.key, chosen, matches.length);
    if (next === undefined) return;
    e.preventDefault();
    focusDue.current = next;
    onChoose(next);
  }

  const shown = [];
  for (let row = first; row < last; row += 1) {
    const item = rowAt(list, row);
    if (!item) break;
    const style = { top: row * MATCH_ROW_HEIGHT, height: MATCH_ROW_HEIGHT };
    if (item.kind === 'page') {
      shown.push(
        <div key={`p${row}`} className="search-panel__page replace-panel__page" style={style}>
          第 {item.pageIndex + 1} 页 <span className="panel__muted">{item.count} 处</span>
        </div>,
      );
      continue;
    }
    const { index, match: m } = item;
    shown.push(
      <button
        type="button"
        key={`m${index}`}
        className={
          'search-panel__hit replace-panel__match' +
          (index === chosen ? ' search-panel__hit--current' : '')
        }
        style={style}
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
  return (
    <div
      ref={scroller}
      className="replace-panel__matches"
      data-match-rows={rows}
      onScroll={onScroll}
      onKeyDown={onKeyDown}
    >
      <div className="search-panel__rows" style={{ height: rows * MATCH_ROW_HEIGHT }}>
        {shown}
      </div>
    </div>
  );
}
