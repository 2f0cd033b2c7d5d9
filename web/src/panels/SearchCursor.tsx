// How far the search has got and how many hits it found, and the cursor stepping through them.
import { ChevronDown, ChevronUp } from 'lucide-react';
import type { SearchRun } from './searchHits';
import { stepHit } from './searchResults';

function searchSummary(run: SearchRun, count: number, pageCount: number, current: number | null) {
  if (!run.done) return `正在搜索… ${run.searchedPages}/${pageCount} 页，${count} 处`;
  if (count === 0) return run.error ? '搜索未完成' : '没有找到结果';
  return current === null ? `共 ${count} 处` : `第 ${current + 1} / ${count} 处`;
}

interface Props {
  run: SearchRun;
  count: number;
  pageCount: number;
  current: number | null;
  onChoose: (index: number | null) => void;
}

export function SearchCursor({ run, count, pageCount, current, onChoose }: Props) {
  return (
    <div className="search-panel__bar">
      <span
        className="search-panel__count"
        data-search-count={count}
        data-search-state={run.done ? 'done' : 'running'}
      >
        {searchSummary(run, count, pageCount, current)}
      </span>
      <button
        type="button"
        className="panel__icon-button"
        title="上一个"
        disabled={count === 0}
        onClick={() => onChoose(stepHit(current, count, -1))}
      >
        <ChevronUp size={16} />
      </button>
      <button
        type="button"
        className="panel__icon-button"
        title="下一个"
        disabled={count === 0}
        onClick={() => onChoose(stepHit(current, count, 1))}
      >
        <ChevronDown size={16} />
      </button>
    </div>
  );
}
