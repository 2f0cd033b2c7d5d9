// One source in the merge list: a picture of its first page chosen, its name and size, the pages
// it gives, and moving it up or down or removing it (the open document stays).
import { X } from 'lucide-react';
import type { DocumentCaller } from '../documents/types';
import { fileSizeText } from '../documents/fileSize';
import { parsePageRange } from '../shared/pageRange';
import { CURRENT_SOURCE, type MergeItem } from './mergeList';
import { MergeThumbnail } from './MergeThumbnail';
import { MoveButtons } from './MoveButtons';
import type { MergeFlow } from './useMerge';

interface Props {
  flow: MergeFlow;
  item: MergeItem;
  index: number;
  call: DocumentCaller;
  sessionId: string;
  list: HTMLElement | null;
}

export function MergeListItem({ flow, item, index, call, sessionId, list }: Props) {
  const { busy, steps } = flow;
  // While the pages are arranged one by one, the files' order and ranges no longer make the file.
  const ordered = busy || flow.arranged !== null;
  const count = flow.items.length;
  const first = parsePageRange(item.range, item.pageCount)?.[0] ?? 1;
  return (
    <li className="merge-item" data-merge-source={item.sourceId}>
      <MergeThumbnail
        call={call}
        sessionId={sessionId}
        sourceId={item.sourceId}
        page={first}
        list={list}
      />
      <div className="merge-info">
        <span className="merge-name" title={item.name}>
          {item.sourceId === CURRENT_SOURCE ? `${item.name}（当前文档）` : item.name}
        </span>
        <span className="merge-meta">
          {item.pageCount} 页 · {fileSizeText(item.fileSize)}
        </span>
        <label className="merge-range">
          页码
          <input
            type="text"
            value={item.range}
            data-merge-range={item.sourceId}
            disabled={ordered}
            onChange={(e) => steps.setRange(item.sourceId, e.target.value)}
          />
        </label>
      </div>
      <div className="merge-item-tools">
        <MoveButtons
          action="merge"
          index={index}
          count={count}
          disabled={ordered}
          onMove={(by) => steps.move(index, by)}
        />
        <button
          type="button"
          className="icon-button"
          title="移除"
          aria-label="移除"
          data-action="merge-remove"
          disabled={busy || item.sourceId === CURRENT_SOURCE}
          onClick={() => void steps.remove(item)}
        >
          <X size={14} />
        </button>
      </div>
    </li>
  );
}
