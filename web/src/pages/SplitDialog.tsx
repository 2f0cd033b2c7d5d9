// Splitting the document into several files in a folder: after the selected pages, every page,
// a fixed number of pages, at the bookmarks of one level, or by size. The engine names the files
// after the document ("-拆分" and each file's pages).
import { Dialog } from '../dialogs/Dialog';
import { SplitDetail } from './SplitDetail';
import { SplitModes } from './SplitModes';
import { useSplit, type SplitDialogProps } from './useSplit';

export function SplitDialog(props: SplitDialogProps) {
  const { onDone } = props;
  const flow = useSplit(props);
  const { busy } = flow.state;
  const { chosen } = flow;
  return (
    <Dialog
      name="split"
      title="拆分文档"
      onClose={busy ? undefined : () => onDone(null)}
      actions={
        <>
          <button
            type="button"
            className="button"
            data-action="split-cancel"
            disabled={busy}
            onClick={() => onDone(null)}
          >
            取消
          </button>
          <button
            type="button"
            className="button primary"
            data-action="split-run"
            disabled={busy || !('request' in chosen)}
            onClick={() => void flow.split()}
          >
            {busy ? '正在拆分…' : '选择文件夹并拆分'}
          </button>
        </>
      }
    >
      <SplitModes flow={flow} />
      <SplitDetail flow={flow} pageCount={props.doc.pageCount} selected={props.selected} />
    </Dialog>
  );
}
