// The right of a document's workspace: the watermark pane while it is open, else the agent pane
// (in a build with it) while that is open, else the side panel when it is shown.
import type { OpenDocument } from '../documents/types';
import { lazyScreen } from '../shared/lazyScreen';
import type { TabCaller } from './documentCallers';
import type { Tab } from './tabs';
import { SHORTCUT_KEYS } from './useShortcuts';
import type { Workbench } from './useWorkbench';

// Neither is needed for page 1: both are loaded once the document's workspace is first shown.
const WatermarkPane = lazyScreen('水印', () =>
  import('../watermarks/WatermarkPane').then((m) => m.WatermarkPane),
);
const SidePanel = lazyScreen('侧栏', () => import('./SidePanel').then((m) => m.SidePanel));
// Only a build with the agent panel has its chunk (with the markdown and highlight.js it shows).
const AgentPane = __WENDLE_AGENT_PANEL__
  ? lazyScreen('智能助手', () => import('../agent/AgentPane').then((m) => m.AgentPane))
  : null;

interface Props {
  wb: Workbench;
  tab: Tab;
  doc: OpenDocument;
  caller: TabCaller;
}

export function DocumentSide({ wb, tab, doc, caller }: Props) {
  const { text, shown, show } = wb;
  const selectedUnitId = text.editing?.unit.unit_id ?? null;
  if (shown.watermarksOpen)
    return (
      <WatermarkPane
        key={tab.key}
        doc={doc}
        call={caller.call}
        fonts={wb.fonts}
        currentPage={wb.currentPage}
        preview={text.preview}
        keys={SHORTCUT_KEYS.watermarks}
        onPreview={text.showPanelPreview}
        onCommitted={text.committed}
        onHighlights={wb.onHighlights}
        onGoToPage={wb.goToPage}
        onMessage={wb.onMessage}
        ensureSignedIn={wb.ensureSignedIn}
        onClose={() => show({ type: 'watermarks-closed' })}
      />
    );
  if (AgentPane && shown.agentOpen)
    return (
      <AgentPane
        key={`${tab.key} ${doc.sessionId}`}
        doc={doc}
        currentPage={wb.currentPage}
        selectedUnitId={selectedUnitId}
        signedIn={wb.account.state.status === 'signed-in'}
        ensureSignedIn={wb.ensureSignedIn}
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
      pageIndex={wb.currentPage}
      selectedUnitId={selectedUnitId}
      onPreview={text.showPanelPreview}
      onCommitted={text.committed}
      onHighlights={(hits) => show({ type: 'highlights', hits, at })}
      onGoToPage={wb.goToPage}
      searchFocus={shown.searchFocus}
      replaceFocus={shown.replaceFocus}
      searchMemory={{
        kept: () => wb.searches.kept(tab.key),
        keep: (search) => wb.searches.keep(tab.key, search),
      }}
      workbench={{
        fonts: wb.fonts,
        onFontsChanged: wb.reloadFonts,
        onView: wb.onView,
        onPlace: wb.onPlace,
      }}
    />
  );
}
