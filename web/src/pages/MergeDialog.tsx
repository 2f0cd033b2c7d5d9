// Merging PDF files: the open document first, then the files the user adds, each with a picture
// of its first page taken and the pages it gives; the list is put in order, files are removed,
// or the pages are arranged one by one, and the merged file is written where the user says. One
// command runs at a time.
import { FilePlus } from 'lucide-react';
import { useState } from 'react';
import { Dialog } from '../dialogs/Dialog';
import { MergeListItem } from './MergeListItem';
import { MergePageOrder } from './MergePageOrder';
import { useMerge, type MergeDialogProps } from './useMerge';

export function MergeDialog(props: MergeDialogProps) {
  const { doc, call, onClose } = props;
  const flow = useMerge(props);
  const { items, busy, notice, planned, arranged } = flow;
  const [list, setList] = useState<HTMLUListElement | null>(null);
  return (
    <Dialog
      name="merge"
      title="合并文档"
      onClose={busy ? undefined : onClose}
      actions={
        <>
          <button type="button" className="button" disabled={busy} onClick={onClose}>
            关闭
          </button>
          <button
            type="button"
            className="button primary"
            data-action="merge-run"
            disabled={busy || !('pages' in planned)}
            onClick={() => void flow.steps.merge()}
          >
            合并并保存
          </button>
        </>
      }
    >
      <div className="merge-head">
        <button
          type="button"
          className="button"
          data-action="merge-add"
          disabled={busy}
          onClick={() => void flow.steps.add()}
        >
          <FilePlus size={15} aria-hidden /> 添加文件
        </button>
        <button
          type="button"
          className="button"
          data-action="merge-arrange"
          aria-pressed={arranged !== null}
          disabled={busy || items.length < 2}
          onClick={() => flow.steps.arrange(arranged === null)}
        >
          {arranged === null ? '逐页排列' : '按文件排列'}
        </button>
        <span className="merge-count">共 {items.length} 个文件</span>
      </div>
      <ul className="merge-list" ref={setList}>
        {items.map((item, index) => (
          <MergeListItem
            key={item.sourceId}
            flow={flow}
            item={item}
            index={index}
            call={call}
            sessionId={doc.sessionId}
            list={list}
          />
        ))}
      </ul>
      {arranged !== null && <MergePageOrder flow={flow} pages={arranged} />}
      {'problem' in planned && items.length > 1 && (
        <p className="dialog-note error">{planned.problem}</p>
      )}
      {items.length === 1 && <p className="dialog-note">添加至少一个文件后即可合并。</p>}
      {notice && (
        <p className={notice.error ? 'dialog-note error' : 'dialog-note'} data-merge-notice>
          {notice.text}
        </p>
      )}
    </Dialog>
  );
}
