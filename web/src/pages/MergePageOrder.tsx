// The merged file's pages arranged one by one: each page named by its file and number, moved up
// or down, or left out.
import { X } from 'lucide-react';
import type { MergePage } from './mergeList';
import { MoveButtons } from './MoveButtons';
import type { MergeFlow } from './useMerge';

interface Props {
  flow: MergeFlow;
  pages: MergePage[];
}

export function MergePageOrder({ flow, pages }: Props) {
  const { busy, steps } = flow;
  const names = new Map(flow.items.map((item) => [item.sourceId, item.name]));
  return (
    <ol className="merge-pages" data-merge-pages="">
      {pages.map((page, index) => (
        <li
          key={`${page.sourceId}|${page.page}|${index}`}
          className="merge-page"
          data-merge-page={`${page.sourceId}:${page.page}`}
        >
          <span className="merge-page-name" title={names.get(page.sourceId) ?? page.sourceId}>
            {names.get(page.sourceId) ?? page.sourceId} · 第 {page.page} 页
          </span>
          <MoveButtons
            action="merge-page"
            index={index}
            count={pages.length}
            disabled={busy}
            onMove={(by) => steps.movePage(index, by)}
          />
          <button
            type="button"
            className="icon-button"
            title="不合并这一页"
            aria-label="不合并这一页"
            data-action="merge-page-drop"
            disabled={busy}
            onClick={() => steps.dropPage(index)}
          >
            <X size={14} />
          </button>
        </li>
      ))}
    </ol>
  );
}
