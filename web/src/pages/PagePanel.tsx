// The page panel: the pages' thumbnails, where pages are selected and dragged to a new place, with
// the page tools above them (rotate, delete, insert a blank page, extract, split, merge). Every
// page edit is first made as a candidate the page view shows; the user then applies it (commit) or
// drops it, and until then it is kept as a draft of the revision. Extract, split and merge write
// new files and leave the document as it is.
import { createPortal } from 'react-dom';
import { lazyScreen } from '../shared/lazyScreen';
import { Thumbnails } from '../view';
import { movedOrder, reorderRequest } from './pageEdits';
import { PagePending } from './PagePending';
import { PageTools } from './PageTools';
import { clickPage } from './pageSelection';
import { usePageEdits, type PagePanelProps } from './usePageEdits';
import './pages.css';

// Loaded the first time they are opened.
const SplitDialog = lazyScreen(
  '拆分',
  () => import('./SplitDialog').then((m) => m.SplitDialog),
  'floating',
);
const MergeDialog = lazyScreen(
  '合并',
  () => import('./MergeDialog').then((m) => m.MergeDialog),
  'floating',
);

export function PagePanel(props: PagePanelProps) {
  const { doc, call, preview, currentPage } = props;
  const flow = usePageEdits(props);
  const { chosen, shown, editing } = flow;
  return (
    <div className="pagepanel" data-page-panel>
      <PageTools flow={flow} doc={doc} currentPage={currentPage} />
      <div className="pagepanel-status" data-page-selection={chosen.pages.size}>
        {chosen.pages.size > 0 ? `已选 ${chosen.pages.size} 页` : '拖动页面可调整顺序'}
      </div>
      {shown && <PagePending flow={flow} shown={shown} />}
      <div className="pagepanel-thumbnails">
        <Thumbnails
          doc={doc}
          preview={preview}
          currentPage={currentPage}
          onSelect={props.onGoToPage}
          selected={shown ? undefined : chosen.pages}
          onPick={(index, keys) => flow.setSelection((s) => clickPage(s, index, keys))}
          onMove={
            editing
              ? undefined
              : (moved, before) => {
                  const order = movedOrder(doc.pageCount, moved, before);
                  if (order) void flow.steps.edit(reorderRequest(order));
                }
          }
        />
      </div>
      {/* The dialogs cover the window, not the panel's narrow column that clips what it holds. */}
      {flow.dialog === 'split' &&
        createPortal(
          <SplitDialog
            doc={doc}
            call={call}
            selected={flow.acted}
            onDone={(text) => {
              flow.setDialog(null);
              if (text) props.onMessage(text);
            }}
            onFailure={props.onFailure}
          />,
          document.body,
        )}
      {flow.dialog === 'merge' &&
        createPortal(
          <MergeDialog
            doc={doc}
            call={call}
            onClose={() => flow.setDialog(null)}
            onMessage={props.onMessage}
          />,
          document.body,
        )}
    </div>
  );
}
