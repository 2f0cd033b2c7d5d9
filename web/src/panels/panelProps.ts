// What every side panel is given by the workspace: the document it reads, the caller that drops
// answers for a session or revision the document has left, and the ways back to the page view.
import type {
  CommitReply,
  DocumentCaller,
  OpenDocument,
  SearchHit,
  ShownPreview,
} from '../documents/types';

export interface PanelProps {
  doc: OpenDocument;
  call: DocumentCaller;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onHighlights: (h: SearchHit[]) => void;
  onGoToPage: (i: number) => void;
}

// Panels that read one page also need to know which one the view shows.
export interface PagePanelProps extends PanelProps {
  pageIndex: number;
}
