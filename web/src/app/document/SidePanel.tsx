// The right-hand panel: search, bookmarks, sources, unknown characters and properties, then the
// panels of the document's objects, one at a time.
import { useEffect, useRef, useState } from 'react';
import type {
  CommitReply,
  DocumentCaller,
  OpenDocument,
  SearchHit,
  ShownPreview,
} from '../../documents/types';
import { OutlinePanel } from '../../pages/OutlinePanel';
import { PropertiesPanel, SearchPanel, SourcesPanel, UnknownCharsPanel } from '../../panels';
import type { TabSearchMemory } from '../../panels/keptSearch';
import type { WorkbenchExtras } from '../../panels/workbenchPanelProps';
import { ReplacePanel } from '../../replace';
import { replaceUpdate } from '../editing/replaceUpdate';
import { OBJECT_PANELS } from './objectPanels';

type PanelName = string;

const kPanels: { name: PanelName; label: string }[] = [
  { name: 'search', label: '搜索' },
  { name: 'replace', label: '替换' },
  { name: 'outline', label: '书签' },
  { name: 'sources', label: '文字源' },
  { name: 'unknown', label: '未知字符' },
  { name: 'properties', label: '属性' },
  ...OBJECT_PANELS.map(({ name, label }) => ({ name, label })),
];

interface SidePanelProps {
  doc: OpenDocument;
  call: DocumentCaller;
  pageIndex: number;
  selectedUnitId: string | null;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onHighlights: (h: SearchHit[]) => void;
  onGoToPage: (i: number) => void;
  // Raised to show the search and put the cursor in its box (Ctrl+F).
  searchFocus: number;
  // Where the tab's search panel keeps what it shows when it goes.
  searchMemory: TabSearchMemory;
  // Raised to show find and replace (Ctrl+H).
  replaceFocus: number;
  // What the object panels are given besides.
  workbench: WorkbenchExtras;
}

export function SidePanel(props: SidePanelProps) {
  const [shown, setShown] = useState<PanelName>('search');
  const {
    pageIndex,
    selectedUnitId,
    searchFocus,
    searchMemory,
    replaceFocus,
    workbench,
    ...common
  } = props;
  const body = useRef<HTMLDivElement | null>(null);
  const focusPending = useRef(false);
  useEffect(() => {
    if (searchFocus === 0) return;
    focusPending.current = true;
    setShown('search');
  }, [searchFocus]);
  useEffect(() => {
    if (!focusPending.current || shown !== 'search') return;
    focusPending.current = false;
    body.current?.querySelector<HTMLInputElement>('input[type="search"]')?.focus();
  }, [searchFocus, shown]);
  useEffect(() => {
    if (replaceFocus !== 0) setShown('replace');
  }, [replaceFocus]);
  return (
    <aside className="sidepanel">
      <div className="sidepanel-tabs" role="tablist">
        {kPanels.map((panel) => (
          <button
            key={panel.name}
            type="button"
            role="tab"
            aria-selected={shown === panel.name}
            className={shown === panel.name ? 'sidepanel-tab active' : 'sidepanel-tab'}
            data-panel={panel.name}
            onClick={() => setShown(panel.name)}
          >
            {panel.label}
          </button>
        ))}
      </div>
      <div className="sidepanel-body" ref={body}>
        {/* Each document has its own search: another tab's query and hits are not its. */}
        {shown === 'search' && (
          <SearchPanel key={common.doc.key} {...common} memory={searchMemory} />
        )}
        {shown === 'replace' && (
          <ReplacePanel
            key={common.doc.key}
            {...common}
            updateOperation={replaceUpdate}
            focus={replaceFocus}
          />
        )}
        {shown === 'outline' && <OutlinePanel doc={common.doc} onGoToPage={common.onGoToPage} />}
        {shown === 'sources' && <SourcesPanel {...common} pageIndex={pageIndex} />}
        {shown === 'unknown' && <UnknownCharsPanel {...common} pageIndex={pageIndex} />}
        {shown === 'properties' && (
          <PropertiesPanel {...common} pageIndex={pageIndex} selectedUnitId={selectedUnitId} />
        )}
        {OBJECT_PANELS.map(
          ({ name, Panel }) =>
            shown === name && <Panel key={name} {...common} {...workbench} pageIndex={pageIndex} />,
        )}
      </div>
    </aside>
  );
}
