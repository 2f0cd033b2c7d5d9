// The workbench's state and the hooks it is made of: the tabs, what is shown around the documents
// (one reducer), the account and updates, opening, editing, the drafts' restore, saving and
// closing, and the keys. What the workbench's parts are given comes from here.
import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import type { CommitReply } from '../../documents/types';
import { isUnshownTextRefusal } from '../../errors/messages';
import { KeptSearches } from '../../panels/keptSearch';
import { useUpdates } from '../../settings/useUpdates';
import { useDraftRestore } from '../drafts/useDraftRestore';
import { useEditingFamily } from '../editing/useEditingFamily';
import { useSourceTextCheck } from '../editing/useSourceTextCheck';
import { useTextEditing, type RevisionMove } from '../editing/useTextEditing';
import { useSidecarHealth } from '../frame/useSidecarHealth';
import { useTasks } from '../frame/useTasks';
import { useScrollKeys } from '../keys/useScrollKeys';
import { useDocumentOpen } from '../opening/useDocumentOpen';
import { useAccountGate } from '../saving/useAccountGate';
import { useClosing } from '../saving/useClosing';
import { useSave } from '../saving/useSave';
import { createTabCallers } from '../session/documentCallers';
import { useShownCallbacks } from '../shown/useShownCallbacks';
import { reduceWorkbench, startingWorkbench } from '../shown/workbenchState';
import { activeTab, emptyWorkspace, reduceTabs } from '../tabs/tabs';
import { useFonts } from './useFonts';
import { useProblemReports } from './useProblemReports';
import { useSaved } from './useSaved';
import { useShownMoment } from './useShownMoment';
import { useWorkbenchKeys } from './useWorkbenchKeys';

export function useWorkbench() {
  const [workspace, dispatch] = useReducer(reduceTabs, emptyWorkspace);
  const [shown, show] = useReducer(reduceWorkbench, startingWorkbench);
  const callers = useMemo(() => createTabCallers(invoke), []);
  const pageView = useRef<HTMLDivElement | null>(null);
  const handlers = useShownCallbacks(show);
  const { onError, onMessage, onNotice, onOpenRefused } = handlers;
  const onSaved = useSaved({ tabs: workspace.tabs, callers, status: shown.status, show });

  const { account, signIn, ensureSignedIn } = useAccountGate(onError);
  const updates = useUpdates();

  const { health } = useSidecarHealth();
  const tasks = useTasks();
  const { fonts, reloadFonts, fontCommitted } = useFonts(workspace.tabs, onError);

  const tab = activeTab(workspace);
  const doc = tab?.status === 'ready' ? tab.doc : null;
  // The Word export works on the document shown: when the tab shows none for a while (it is opened
  // again after the engine restarted, and the conversion went with the engine), the dialog goes
  // rather than coming back unasked.
  const documentShown = doc !== null;
  useEffect(() => {
    if (!documentShown) show({ type: 'word', open: false });
  }, [documentShown]);
  const caller = tab ? callers.get(tab.key) : null;
  const currentPage = tab
    ? Math.min(shown.pages[tab.key] ?? 0, Math.max(0, (doc?.pageCount ?? 1) - 1))
    : 0;
  const goToPage = useCallback(
    (index: number) => {
      if (tab) show({ type: 'page', tabKey: tab.key, index });
    },
    [tab],
  );

  const opening = useDocumentOpen({
    tabs: workspace.tabs,
    dispatch,
    callers,
    onError,
    onMessage,
    onNotice,
    onOpenRefused,
  });
  // The restore of drafts hears of every revision the text editing moves the document to.
  const revisionMoved = useRef<(reply: CommitReply, how: RevisionMove) => void>(() => undefined);
  const problems = useProblemReports();
  const text = useTextEditing({
    tabKey: tab?.key ?? null,
    doc,
    caller,
    savedRevisionId: tab?.savedRevisionId ?? null,
    measuringFontId: fonts[0]?.assetId ?? null,
    dispatch,
    onError,
    onFontCommitted: fontCommitted,
    onMoved: (reply, how) => revisionMoved.current(reply, how),
    // An edit refused for characters no font shows is the user's to change, not a fault to report.
    onFailed: (kind, error) => {
      if (!isUnshownTextRefusal(error)) problems.offer(kind, error, doc?.fileName ?? '');
    },
  });
  const drafts = useDraftRestore({
    tabKey: tab?.key ?? null,
    doc,
    caller,
    text,
    onGoToPage: goToPage,
    onMessage,
  });
  revisionMoved.current = drafts.moved;
  // The status line's messages about the document shown hold while it stands where they came.
  const shownAt = { tabKey: tab?.key ?? null, revisionId: doc?.revisionId ?? null };
  useShownMoment({ ...shownAt, editing: text.editing, preview: text.preview }, show);
  // The text being edited is shown in the library font chosen for it, once the page has it.
  const editingFamily = useEditingFamily(text.editing?.fontAssetId ?? null);
  const sourceCheck = useSourceTextCheck(text.editing, doc, caller);
  const saving = useSave({
    tabs: workspace.tabs,
    dispatch,
    signIn: signIn.signIn,
    onError,
    onMessage,
    onSaved,
  });

  const busy = saving.saving !== null || (text.editing?.busy ?? false);
  const save = (asNewFile: boolean) => {
    if (tab) void saving.save(tab, asNewFile);
  };
  const closing = useClosing({
    tabs: workspace.tabs,
    save: (target) => saving.save(target, false),
    close: opening.close,
    select: (key) => dispatch({ type: 'select', key }),
    forgetUnsaved: opening.forgetUnsaved,
  });
  useWorkbenchKeys({ workspace, dispatch, show, doc, tab, busy, save, opening, text, closing });
  useScrollKeys(pageView);

  // The pages pdf.js finds in the committed document are the count the toolbar shows.
  const tabKey = tab?.key ?? null;
  const shownCount = doc?.pageCount ?? null;
  const previewShown = text.preview !== null;
  const onPageCount = useCallback(
    (n: number) => {
      if (tabKey === null || previewShown || n === shownCount) return;
      dispatch({ type: 'doc', key: tabKey, change: { pageCount: n } });
    },
    [tabKey, previewShown, shownCount],
  );
  // Search hits are drawn only on the tab and revision they were found in (shownHighlights); a
  // tab's search is kept while the tab is open.
  const [searches] = useState(() => new KeptSearches());
  const { tabs } = workspace;
  useEffect(() => searches.keepOnly(tabs.map((t) => t.key)), [searches, tabs]);
  // A rendition or a question of a panel belongs to the document it was made for.
  useEffect(() => show({ type: 'document-left' }), [tabKey, doc?.sessionId]);

  return {
    workspace,
    dispatch,
    shown,
    show,
    ...handlers,
    pageView,
    account,
    signIn,
    updates,
    ensureSignedIn,
    health,
    tasks,
    fonts,
    reloadFonts,
    tab,
    doc,
    caller,
    currentPage,
    goToPage,
    opening,
    text,
    drafts,
    editingFamily,
    sourceCheck,
    problems,
    saving,
    busy,
    save,
    closing,
    onPageCount,
    searches,
  };
}
