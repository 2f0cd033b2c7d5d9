// The right of a document's workspace: the watermark pane while it is open, else the agent pane
// (in a build with it) while that is open, else the side panel when it is shown.
import type { Dispatch } from 'react';
import type { FontAsset } from '../../documents/fontAssets';
import type { OpenDocument, SearchHit } from '../../documents/types';
import type { KeptSearches } from '../../panels/keptSearch';
import type { WorkbenchExtras } from '../../panels/workbenchPanelProps';
import { lazyScreen } from '../../shared/lazyScreen';
import type { useTextEditing } from '../editing/useTextEditing';
import { SHORTCUT_KEYS } from '../keys/useShortcuts';
import type { TabCaller } from '../session/documentCallers';
import type { WorkbenchAction, WorkbenchState } from '../shown/workbenchState';
import type { Tab } from '../tabs/tabs';

// Neither is needed for page 1: both are loaded once the document's workspace is first shown.
const WatermarkPane = lazyScreen('水印', () =>
  import('../../watermarks/WatermarkPane').then((m) => m.WatermarkPane),
);
const SidePanel = lazyScreen('侧栏', () => import('./SidePanel').then((m) => m.SidePanel));
// Only a build with the agent panel has its chunk (with the markdown and highlight.js it shows).
const AgentPane = __WENDLE_AGENT_PANEL__
  ? lazyScreen('智能助手', () => import('../../agent/AgentPane').then((m) => m.AgentPane))
  : null;

interface Props {
  tab: Tab;
  doc: OpenDocument;
  caller: TabCaller;
  text: Pick<
    ReturnType<typeof useTextEditing>,
    'editing' | 'preview' | 'showPanelPreview' | 'committed'
  >;
  shown: Pick<
    WorkbenchState,
    'watermarksOpen' | 'agentOpen' | 'showPanel' | 'searchFocus' | 'replaceFocus'
  >;
  show: Dispatch<WorkbenchAction>;
  fonts: FontAsset[];
  signedIn: boolean;
  searches: Pick<KeptSearches, 'kept' | 'keep'>;
  onFontsChanged: WorkbenchExtras['onFontsChanged'];
  onView: WorkbenchExtras['onView'];
  onPlace: WorkbenchExtras['onPlace'];
  currentPage: number;
  onGoToPage: (index: number) => void;
  onHighlights: (hits: SearchHit[]) => void;
  onMessage: (text: string) => void;
  ensureSignedIn: () => Promise<boolean>;
}

export function DocumentSide(props: Props) {
  const { tab, doc, caller, text, shown, show, currentPage, onGoToPage } = props;
  const selectedUnitId = text.editing?.unit.unit_id ?? null;
  if (shown.watermarksOpen)
    return (
      <WatermarkPane
        key={tab.key}
        doc={doc}
        call={caller.call}
        fonts={props.fonts}
        currentPage={currentPage}
        preview={text.preview}
        keys={SHORTCUT_KEYS.watermarks}
        onPreview={text.showPanelPreview}
        onCommitted={text.committed}
        onHighlights={props.onHighlights}
        onGoToPage={onGoToPage}
        onMessage={props.onMessage}
        ensureSignedIn={props.ensureSignedIn}
        onClose={() => show({ type: 'watermarks-closed' })}
      />
    );
  if (AgentPane && shown.agentOpen)
    return (
      <AgentPane
        key={`${tab.key} ${doc.sessionId}`}
        doc={doc}
        currentPage={currentPage}
        selectedUnitId={selectedUnitId}
        signedIn={props.signedIn}
        ensureSignedIn={props.ensureSignedIn}
        onClose={() => show({ type: 'agent-closed' })}
      />
    );
  if (!shown.showPanel) return null;
  // The side panel's hits are the tab's own: a search shown again as the user comes back to the
  // tab draws its hits there, before the workbench has moved on to the tab.
  const at = { tabKey: tab.key, revisionId: doc.revisionId };
  return (
    <SidePanel
      doc={doc}
      call={caller.call}
      pageIndex={currentPage}
      selectedUnitId={selectedUnitId}
      onPreview={text.showPanelPreview}
      onCommitted={text.committed}
      onHighlights={(hits) => show({ type: 'highlights', hits, at })}
      onGoToPage={onGoToPage}
      searchFocus={shown.searchFocus}
      replaceFocus={shown.replaceFocus}
      searchMemory={{
        kept: () => props.searches.kept(tab.key),
        keep: (search) => props.searches.keep(tab.key, search),
      }}
      workbench={{
        fonts: props.fonts,
        onFontsChanged: props.onFontsChanged,
        onView: props.onView,
        onPlace: props.onPlace,
      }}
    />
  );
}
