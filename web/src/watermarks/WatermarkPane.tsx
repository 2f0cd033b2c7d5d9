// The watermark pane, in the place of the side panel while it is open: adding a watermark and, in
// a build with the watermark-removal workspace, finding and removing watermarks. The page view
// beside it shows what either tool previews.
import { X } from 'lucide-react';
import { useState } from 'react';
import type { FontAsset } from '../documents/fontAssets';
import type {
  CommitReply,
  DocumentCaller,
  OpenDocument,
  SearchHit,
  ShownPreview,
} from '../documents/types';
import { RemovalWorkspace } from './removal/RemovalWorkspace';
import { WatermarkAddition } from './WatermarkAddition';
import './watermarks.css';

export interface WatermarkPaneProps {
  doc: OpenDocument;
  call: DocumentCaller;
  fonts: readonly FontAsset[];
  currentPage: number;
  preview: ShownPreview | null;
  // The key that opens and closes the pane, for its close button's tooltip.
  keys: string;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onHighlights: (h: SearchHit[]) => void;
  onGoToPage: (i: number) => void;
  onMessage: (text: string) => void;
  // Signs the user in when needed (the AI help of the removal workspace is for accounts).
  ensureSignedIn: () => Promise<boolean>;
  onClose: () => void;
}

type Tool = 'add' | 'remove';

export function WatermarkPane(props: WatermarkPaneProps) {
  const [tool, setTool] = useState<Tool>('add');
  const common = {
    doc: props.doc,
    call: props.call,
    currentPage: props.currentPage,
    preview: props.preview,
    onPreview: props.onPreview,
    onCommitted: props.onCommitted,
    onMessage: props.onMessage,
  };
  return (
    <aside className="sidepanel" aria-label="水印" data-watermark-pane>
      <div className="pane-head">
        <h2 className="pane-title">水印</h2>
        <button
          type="button"
          className="panel__icon-button"
          data-action="watermark-close"
          aria-label="关闭水印"
          title={`关闭（${props.keys}）`}
          onClick={props.onClose}
        >
          <X size={15} strokeWidth={1.75} />
        </button>
      </div>
      {__WENDLE_WATERMARK_WORKSPACE__ && (
        <div className="sidepanel-tabs" role="tablist">
          {(
            [
              ['add', '添加水印'],
              ['remove', '去除水印'],
            ] as const
          ).map(([name, label]) => (
            <button
              key={name}
              type="button"
              role="tab"
              aria-selected={tool === name}
              className={tool === name ? 'sidepanel-tab active' : 'sidepanel-tab'}
              data-watermark-tool={name}
              onClick={() => setTool(name)}
            >
              {label}
            </button>
          ))}
        </div>
      )}
      {tool === 'add' && (
        <WatermarkAddition {...common} fonts={props.fonts} onDone={props.onClose} />
      )}
      {__WENDLE_WATERMARK_WORKSPACE__ && tool === 'remove' && (
        <RemovalWorkspace
          {...common}
          onHighlights={props.onHighlights}
          onGoToPage={props.onGoToPage}
          ensureSignedIn={props.ensureSignedIn}
        />
      )}
    </aside>
  );
}
