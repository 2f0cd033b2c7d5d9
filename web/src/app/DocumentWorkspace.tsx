// A ready document's workspace: the thumbnails with the page tools, the pages, and what stands
// beside them.
import type { OpenDocument } from '../documents/types';
import { lazyScreen } from '../shared/lazyScreen';
import type { TabCaller } from './documentCallers';
import { DocumentPages } from './DocumentPages';
import { DocumentSide } from './DocumentSide';
import type { Tab } from './tabs';
import type { Workbench } from './useWorkbench';

// The thumbnails and page tools come after page 1: loaded once the workspace is first shown.
const PagePanel = lazyScreen('页面', () => import('../pages/PagePanel').then((m) => m.PagePanel));

interface Props {
  wb: Workbench;
  tab: Tab;
  doc: OpenDocument;
  caller: TabCaller;
}

export function DocumentWorkspace({ wb, tab, doc, caller }: Props) {
  const { text } = wb;
  return (
    <div className="workspace-document" data-session={doc.sessionId} data-revision={doc.revisionId}>
      {wb.shown.showThumbnails && (
        <nav className="workspace-thumbnails" aria-label="缩略图">
          <PagePanel
            doc={doc}
            call={caller.call}
            preview={text.preview}
            currentPage={wb.currentPage}
            onGoToPage={wb.goToPage}
            onPreview={text.showPanelPreview}
            onCommitted={text.committed}
            ensureSignedIn={wb.ensureSignedIn}
            onMessage={wb.onMessage}
            onFailure={wb.onNotice}
            onError={wb.onError}
          />
        </nav>
      )}
      <DocumentPages wb={wb} tab={tab} doc={doc} />
      <DocumentSide wb={wb} tab={tab} doc={doc} caller={caller} />
    </div>
  );
}
