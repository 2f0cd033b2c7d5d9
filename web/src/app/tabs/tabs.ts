// The workspace's tabs: which documents are open, which one is shown, and where each stands on
// its way from a queued request to an editable document. Pure: the App keeps it in a reducer.
import type { OpenDocument } from '../../documents/types';

// 'reopening': the engine was replaced and the document is being opened again; 'restoring': it
// is open again and its unsaved edits are being made again, and it takes no edits meanwhile.
export type TabStatus = 'opening' | 'ready' | 'failed' | 'reopening' | 'restoring';

// Edits the tab holds that are not on its document, and the user's to restore or let go: those
// an earlier run left ('recovered'), or those an engine restart found made on a file changed since
// ('changed'); `changed`: the file is not the content they were made on.
export interface JournalOffer {
  reason: 'recovered' | 'changed';
  changed: boolean;
  text: string;
}

export interface Tab {
  key: string;
  title: string;
  // The document-open request the tab holds, with the delivery recorded for it; none for a
  // document made blank here.
  requestId: string | null;
  delivery: number;
  // The file name the queue knows the document by, and its path where the shell gave it; none
  // for a document made blank here.
  queuedName: string | null;
  queuedPath: string | null;
  // The revision last written to disk (or opened from it); an undo back to it leaves nothing
  // unsaved.
  savedRevisionId: string | null;
  status: TabStatus;
  doc: OpenDocument | null;
  error: string | null;
  // What the user should know of the document shown: how far its edits are being restored after
  // an engine restart, or which of them could not be.
  notice: string | null;
  offer?: JournalOffer;
}

export interface Workspace {
  tabs: Tab[];
  activeKey: string | null;
}

export type TabAction =
  | { type: 'add'; tab: Tab }
  | { type: 'update'; key: string; change: Partial<Tab> }
  | { type: 'doc'; key: string; change: Partial<OpenDocument> }
  | { type: 'remove'; key: string }
  | { type: 'select'; key: string };

export const emptyWorkspace: Workspace = { tabs: [], activeKey: null };

export function reduceTabs(state: Workspace, action: TabAction): Workspace {
  switch (action.type) {
    case 'add':
      if (state.tabs.some((t) => t.key === action.tab.key))
        return { ...state, activeKey: action.tab.key };
      return { tabs: [...state.tabs, action.tab], activeKey: action.tab.key };
    case 'update':
      return mapTab(state, action.key, (t) => ({ ...t, ...action.change }));
    case 'doc':
      return mapTab(state, action.key, (t) =>
        t.doc ? { ...t, doc: { ...t.doc, ...action.change } } : t,
      );
    case 'remove':
      return removeTab(state, action.key);
    case 'select':
      return state.tabs.some((t) => t.key === action.key)
        ? { ...state, activeKey: action.key }
        : state;
  }
}

function mapTab(state: Workspace, key: string, change: (t: Tab) => Tab): Workspace {
  if (!state.tabs.some((t) => t.key === key)) return state;
  return { ...state, tabs: state.tabs.map((t) => (t.key === key ? change(t) : t)) };
}

// Closing the shown tab shows its right-hand neighbour, else the one to its left.
function removeTab(state: Workspace, key: string): Workspace {
  const index = state.tabs.findIndex((t) => t.key === key);
  if (index < 0) return state;
  const tabs = state.tabs.filter((t) => t.key !== key);
  if (state.activeKey !== key) return { ...state, tabs };
  const next = tabs[Math.min(index, tabs.length - 1)];
  return { tabs, activeKey: next ? next.key : null };
}

export function activeTab(state: Workspace): Tab | null {
  return state.tabs.find((t) => t.key === state.activeKey) ?? null;
}

// The tab `step` places from the shown one (1 the next, -1 the previous), round the ends; none
// when no tab is shown.
export function neighbourTab(state: Workspace, step: number): string | null {
  const index = state.tabs.findIndex((t) => t.key === state.activeKey);
  const count = state.tabs.length;
  if (index < 0) return null;
  return state.tabs[(((index + step) % count) + count) % count]?.key ?? null;
}
