// A ready document's workspace: the thumbnails with the page tools, then the pages and what stands
// beside them (its children).
import type { ReactNode } from 'react';
import type { OpenDocument } from '../../documents/types';
import { lazyScreen } from '../../shared/lazyScreen';
import type { useTextEditing } from '../editing/useTextEditing';
import type { TabCaller } from '../session/documentCallers';

// The thumbnails and page tools come after page 1: loaded once the workspace is first shown.
const PagePanel = lazyScreen('页面', () =>
  import('../../pages/PagePanel').then((m) => m.PagePanel),
);

interface Props {
  doc: OpenDocument;
  caller: TabCaller;
  showThumbnails: boolean;
  text: Pick<ReturnType<typeof useTextEditing>, 'preview' | 'showPanelPreview' | 'committed'>;
  currentPage: number;
  onGoToPage: (index: number) => void;
  ensureSignedIn: () => Promise<boolean>;
  onMessage: (text: string) => void;
  onNotice: (text: string) => void;
  onError: (error: unknown) => void;
  children: ReactNode;
}

export function DocumentWorkspace(props: Props) {
  const { doc, text } = props;
  return (
    <div className="workspace-document" data-session={doc.sessionId} data-revision={doc.revisionId}>
      {props.showThumbnails && (
        <nav className="workspace-thumbnails" aria-label="缩略图">
          <PagePanel
            doc={doc}
            call={props.caller.call}
            preview={text.preview}
            currentPage={props.currentPage}
            onGoToPage={props.onGoToPage}
            onPreview={text.showPanelPreview}
            onCommitted={text.committed}
            ensureSignedIn={props.ensureSignedIn}
            onMessage={props.onMessage}
            onFailure={props.onNotice}
            onError={props.onError}
          />
        </nav>
      )}
      {props.children}
    </div>
  );
}
