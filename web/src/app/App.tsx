// The workbench: tabs of open documents over a toolbar, thumbnails, the pages and a side panel,
// with the start screen when nothing is open, and the status line at the foot.
import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import type { CSSProperties } from 'react';
import { invoke } from '../bridge/bridge';
import { ProblemReportDialog } from '../dialogs/ProblemReportDialog';
import { SignInDialog } from '../dialogs/SignInDialog';
import { UnsavedChangesDialog } from '../dialogs/UnsavedChangesDialog';
import type { CommitReply, SearchHit } from '../documents/types';
import { DraftOfferDialog } from '../drafts/DraftOfferDialog';
import { DraftRestoreBar } from '../drafts/DraftRestoreBar';
import { errorMessage } from '../errors/messages';
import { useFontReferences } from '../fonts/useFontReferences';
import { editingFontStack, loadWebFont } from '../fonts/webFonts';
import type { DocumentView } from '../documents/documentView';
import type { PlacementRequest } from '../view/placement';
import { PlacementBar } from '../view/PlacementBar';
import { SettingsDialog } from '../settings/SettingsDialog';
import { UpdateDialog } from '../settings/UpdateDialog';
import { useAccount } from '../settings/useAccount';
import { useUpdates } from '../settings/useUpdates';
import { PagePanel } from '../pages/PagePanel';
import { readAuthSession } from '../save/wechatSignIn';
import { PageView, type Zoom } from '../view';
import { WatermarkPane } from '../watermarks/WatermarkPane';
import { WordExportDialog } from '../word/WordExportDialog';
import { AgentPane } from '../agent/AgentPane';
import { createTabCallers } from './documentCallers';
import { DocumentNotice } from './DocumentNotice';
import { EditBar } from './EditBar';
import { savedStatusHolds } from './savedStatus';
import { SidePanel } from './SidePanel';
import { StartScreen } from './StartScreen';
import { StatusLine, type StatusMessage } from './StatusLine';
import { TabBar } from './TabBar';
import { activeTab, emptyWorkspace, neighbourTab, reduceTabs } from './tabs';
import { Toolbar } from './Toolbar';
import { useClosing } from './useClosing';
import { useDocumentOpen } from './useDocumentOpen';
import { useDraftRestore } from './useDraftRestore';
import { useFonts } from './useFonts';
import { useSave } from './useSave';
import { useScrollKeys } from './useScrollKeys';
import { SHORTCUT_KEYS, useShortcuts } from './useShortcuts';
import { useSidecarHealth } from './useSidecarHealth';
import { useSignIn } from './useSignIn';
import { useTasks } from './useTasks';
import { useTextEditing, type RevisionMove } from './useTextEditing';

export function App() {
  const [workspace, dispatch] = useReducer(reduceTabs, emptyWorkspace);
  const callers = useMemo(() => createTabCallers(invoke), []);
  const [status, setStatus] = useState<StatusMessage | null>(null);
  const [zoom, setZoom] = useState<Zoom>({ mode: 'fit-width', scale: 1 });
  const [pages, setPages] = useState<Record<string, number>>({});
  const [highlights, setHighlights] = useState<SearchHit[]>([]);
  const [showThumbnails, setShowThumbnails] = useState(true);
  const [showPanel, setShowPanel] = useState(true);
  const [searchFocus, setSearchFocus] = useState(0);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [wordOpen, setWordOpen] = useState(false);
  const [watermarksOpen, setWatermarksOpen] = useState(false);
  const [agentOpen, setAgentOpen] = useState(false);
  const pageView = useRef<HTMLDivElement | null>(null);

  const onError = useCallback(
    (error: unknown) => setStatus({ text: errorMessage(error), error: true }),
    [],
  );
  const onMessage = useCallback((text: string) => setStatus({ text, error: false }), []);
  const onNotice = useCallback((text: string) => setStatus({ text, error: true }), []);
  const shownTabs = useRef(workspace.tabs);
  shownTabs.current = workspace.tabs;
  // A document written over the file it was opened from has its edits up to there in that file.
  const onSaved = useCallback(
    (tabKey: string, revisionId: string, text: string, path: string | null) => {
      const opened = shownTabs.current.find((t) => t.key === tabKey)?.queuedPath ?? null;
      callers.get(tabKey).journal.saved(revisionId, path !== null && path === opened);
      setStatus({ text, error: false, saved: { tabKey, revisionId } });
    },
    [callers],
  );
  // "已保存" goes once the document changes again.
  useEffect(() => {
    if (status && !savedStatusHolds(status, workspace.tabs)) setStatus(null);
  }, [status, workspace.tabs]);

  const account = useAccount();
  const signIn = useSignIn(account.signedIn);
  const updates = useUpdates();
  // Writing files needs an account: signed out, the QR sign-in comes first.
  const ensureSignedIn = useCallback(async () => {
    try {
      if ((await invoke('auth_session', readAuthSession)).authenticated) return true;
    } catch (error) {
      onError(error);
      return false;
    }
    return (await signIn.signIn('account')) !== null;
  }, [onError, signIn]);

  const { health } = useSidecarHealth();
  const tasks = useTasks();
  const { fonts, reload: reloadFonts } = useFonts(onError);
  const fontCommitted = useFontReferences(
    useMemo(
      () => workspace.tabs.flatMap((t) => (t.doc ? [t.doc.sessionId] : [])),
      [workspace.tabs],
    ),
    reloadFonts,
    onError,
  );
  // What the object panels put on the page view: another rendition of the document, and the
  // question where on a page to place something.
  const [shownView, setShownView] = useState<DocumentView | null>(null);
  const [placement, setPlacement] = useState<PlacementRequest | null>(null);

  const tab = activeTab(workspace);
  const doc = tab?.status === 'ready' ? tab.doc : null;
  // The Word export works on the document shown: when the tab shows none for a while (it is opened
  // again after the engine restarted, and the conversion went with the engine), the dialog goes
  // rather than coming back unasked.
  const documentShown = doc !== null;
  useEffect(() => {
    if (!documentShown) setWordOpen(false);
  }, [documentShown]);
  const caller = tab ? callers.get(tab.key) : null;
  const currentPage = tab
    ? Math.min(pages[tab.key] ?? 0, Math.max(0, (doc?.pageCount ?? 1) - 1))
    : 0;
  const goToPage = useCallback(
    (index: number) => {
      if (tab) setPages((current) => ({ ...current, [tab.key]: Math.max(0, index) }));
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
  });
  // The restore of drafts hears of every revision the text editing moves the document to.
  const revisionMoved = useRef<(reply: CommitReply, how: RevisionMove) => void>(() => undefined);
  const text = useTextEditing({
    tabKey: tab?.key ?? null,
    doc,
    caller,
    savedRevisionId: tab?.savedRevisionId ?? null,
    measuringFontId: fonts[0]?.assetId ?? null,
    dispatch,
    onError,
    onMessage,
    onGoToPage: goToPage,
    onFontCommitted: fontCommitted,
    onMoved: (reply, how) => revisionMoved.current(reply, how),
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
  // The text being edited is shown in the library font chosen for it, once the page has it.
  const [editingFamily, setEditingFamily] = useState<string | null>(null);
  const editingFont = text.editing?.fontAssetId ?? null;
  useEffect(() => {
    let live = true;
    setEditingFamily(null);
    if (editingFont) {
      void loadWebFont(editingFont).then((family) => {
        if (live) setEditingFamily(family);
      });
    }
    return () => {
      live = false;
    };
  }, [editingFont]);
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
  });
  const selectNeighbour = (step: number) => {
    const key = neighbourTab(workspace, step);
    if (key) dispatch({ type: 'select', key });
  };
  useShortcuts({
    open: opening.pick,
    createBlank: () => void opening.createBlank(),
    save: () => save(false),
    saveAs: () => save(true),
    undo: () => void text.undo(),
    redo: () => void text.redo(),
    find: () => {
      if (!doc) return;
      setShowPanel(true);
      setSearchFocus((n) => n + 1);
    },
    closeTab: () => {
      if (tab) closing.requestClose(tab);
    },
    nextTab: () => selectNeighbour(1),
    previousTab: () => selectNeighbour(-1),
    toggleThumbnails: () => {
      if (doc) setShowThumbnails((v) => !v);
    },
    togglePanel: () => {
      if (doc) setShowPanel((v) => !v);
    },
    settings: () => setSettingsOpen(true),
    exportWord: () => {
      if (doc && !busy) setWordOpen(true);
    },
    watermarks: () => {
      if (doc) setWatermarksOpen((v) => !v);
    },
  });
  useScrollKeys(pageView);

  const onZoomChange = useCallback((z: Zoom) => setZoom(z), []);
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
  // Search hits belong to the document and revision they were found in.
  useEffect(() => setHighlights([]), [tabKey, doc?.revisionId]);
  // A rendition or a question of a panel belongs to the document it was made for.
  useEffect(() => {
    setShownView(null);
    setPlacement(null);
  }, [tabKey, doc?.sessionId]);

  return (
    <div className="app">
      <Toolbar
        doc={doc}
        busy={busy}
        zoom={zoom}
        currentPage={currentPage}
        showThumbnails={showThumbnails}
        showPanel={showPanel}
        watermarksOpen={watermarksOpen && doc !== null}
        agentOpen={agentOpen && !watermarksOpen && doc !== null}
        account={account.state}
        onOpen={opening.pick}
        onCreate={() => void opening.createBlank()}
        onSave={() => save(false)}
        onSaveAs={() => save(true)}
        onUndo={() => void text.undo()}
        onRedo={() => void text.redo()}
        onExportWord={() => setWordOpen(true)}
        onWatermarks={() => setWatermarksOpen((v) => !v)}
        onAgent={() => {
          setWatermarksOpen(false);
          setAgentOpen((v) => !(v && !watermarksOpen));
        }}
        onZoomChange={onZoomChange}
        onGoToPage={goToPage}
        onToggleThumbnails={() => setShowThumbnails((v) => !v)}
        onTogglePanel={() => setShowPanel((v) => !v)}
        onSettings={() => setSettingsOpen(true)}
      />
      <TabBar
        tabs={workspace.tabs}
        activeKey={workspace.activeKey}
        onSelect={(key) => dispatch({ type: 'select', key })}
        onClose={closing.requestClose}
      />
      <main className="workspace">
        {!tab && (
          <StartScreen
            health={health}
            onOpen={opening.pick}
            onCreate={() => void opening.createBlank()}
          />
        )}
        {tab && !doc && (
          <div className="workspace-waiting">
            {tab.status === 'opening' && <p>正在打开 {tab.title}…</p>}
            {tab.status === 'reopening' && <p>PDF 引擎已重新启动，正在重新打开 {tab.title}…</p>}
            {tab.status === 'restoring' && (
              <p data-restoring="">
                PDF 引擎已重新启动，{tab.doc?.fileName ?? tab.title}：{tab.notice}
              </p>
            )}
            {tab.status === 'failed' && (
              <>
                <p className="workspace-error">{tab.error}</p>
                {tab.requestId && (
                  <button type="button" className="button" onClick={() => opening.retry(tab)}>
                    重试
                  </button>
                )}
              </>
            )}
          </div>
        )}
        {tab && doc && caller && (
          <div
            className="workspace-document"
            data-session={doc.sessionId}
            data-revision={doc.revisionId}
          >
            {showThumbnails && (
              <nav className="workspace-thumbnails" aria-label="缩略图">
                <PagePanel
                  doc={doc}
                  call={caller.call}
                  preview={text.preview}
                  currentPage={currentPage}
                  onGoToPage={goToPage}
                  onPreview={text.showPanelPreview}
                  onCommitted={text.committed}
                  ensureSignedIn={ensureSignedIn}
                  onMessage={onMessage}
                  onFailure={onNotice}
                  onError={onError}
                />
              </nav>
            )}
            <section className="workspace-pages">
              {drafts.restoring && drafts.draft && (
                <DraftRestoreBar
                  restoring={drafts.restoring}
                  draft={drafts.draft}
                  candidateShown={
                    drafts.restoring.step.status === 'shown' &&
                    text.preview?.previewId === drafts.restoring.step.previewId
                  }
                  onApply={drafts.apply}
                  onDiscard={drafts.discard}
                  onLater={drafts.later}
                  onRetry={drafts.retry}
                  onReattach={drafts.reattach}
                  onStop={drafts.stop}
                />
              )}
              {text.editing && (
                <EditBar
                  editing={text.editing}
                  previewShown={text.preview?.kind === 'text'}
                  fonts={fonts}
                  onChooseFont={text.chooseFont}
                  onTakeSuggestedSize={text.takeSuggestedSize}
                  onPreview={() => void text.runPreview()}
                  onCommit={() => void text.commit()}
                  onCancel={text.cancel}
                />
              )}
              {placement && <PlacementBar request={placement} />}
              {tab.notice !== null && (
                <DocumentNotice
                  text={tab.notice}
                  onDismiss={() =>
                    dispatch({ type: 'update', key: tab.key, change: { notice: null } })
                  }
                />
              )}
              <div
                className="workspace-pageview"
                ref={pageView}
                style={
                  editingFamily
                    ? ({
                        '--wendle-editing-font': editingFontStack(editingFamily),
                      } as CSSProperties)
                    : undefined
                }
              >
                <PageView
                  doc={doc}
                  preview={text.preview}
                  highlights={highlights}
                  currentPage={currentPage}
                  onCurrentPageChange={goToPage}
                  zoom={zoom}
                  onZoomChange={onZoomChange}
                  selectedUnitId={text.editing?.unit.unit_id ?? null}
                  onSelectUnit={text.select}
                  editingText={text.editing?.text ?? null}
                  onEditingTextChange={text.changeText}
                  onEditingStep={text.stepText}
                  onPageCount={onPageCount}
                  view={shownView}
                  placement={placement}
                />
              </div>
            </section>
            {watermarksOpen ? (
              <WatermarkPane
                key={tab.key}
                doc={doc}
                call={caller.call}
                fonts={fonts}
                currentPage={currentPage}
                preview={text.preview}
                keys={SHORTCUT_KEYS.watermarks}
                onPreview={text.showPanelPreview}
                onCommitted={text.committed}
                onHighlights={setHighlights}
                onGoToPage={goToPage}
                onMessage={onMessage}
                ensureSignedIn={ensureSignedIn}
                onClose={() => setWatermarksOpen(false)}
              />
            ) : __WENDLE_AGENT_PANEL__ && agentOpen ? (
              <AgentPane
                key={`${tab.key} ${doc.sessionId}`}
                doc={doc}
                currentPage={currentPage}
                selectedUnitId={text.editing?.unit.unit_id ?? null}
                signedIn={account.state.status === 'signed-in'}
                ensureSignedIn={ensureSignedIn}
                onClose={() => setAgentOpen(false)}
              />
            ) : (
              showPanel && (
                <SidePanel
                  doc={doc}
                  call={caller.call}
                  pageIndex={currentPage}
                  selectedUnitId={text.editing?.unit.unit_id ?? null}
                  onPreview={text.showPanelPreview}
                  onCommitted={text.committed}
                  onHighlights={setHighlights}
                  onGoToPage={goToPage}
                  searchFocus={searchFocus}
                  workbench={{
                    fonts,
                    onFontsChanged: reloadFonts,
                    onView: setShownView,
                    onPlace: setPlacement,
                  }}
                />
              )
            )}
          </div>
        )}
      </main>
      <StatusLine
        message={status}
        health={health}
        tasks={tasks}
        onDismiss={() => setStatus(null)}
      />
      {wordOpen && tab && doc && caller && (
        <WordExportDialog
          key={tab.key}
          doc={doc}
          call={caller.call}
          currentPage={currentPage}
          ensureSignedIn={ensureSignedIn}
          onMessage={onMessage}
          onClose={() => setWordOpen(false)}
        />
      )}
      {settingsOpen && (
        <SettingsDialog
          account={account.state}
          update={updates.state}
          onRefreshAccount={account.refresh}
          onSignIn={() => void signIn.signIn('account')}
          onSignOut={account.signOut}
          onCheckUpdate={updates.checkNow}
          onClose={() => setSettingsOpen(false)}
        />
      )}
      {updates.offer?.upgrade && (
        <UpdateDialog
          offer={{ ...updates.offer, upgrade: updates.offer.upgrade }}
          onDismiss={updates.dismissOffer}
        />
      )}
      {signIn.view && (
        <SignInDialog
          beforeSave={signIn.view.purpose === 'save'}
          qrcode={signIn.view.qrcode}
          error={signIn.view.error}
          onCancel={signIn.cancel}
        />
      )}
      {saving.problem && (
        <ProblemReportDialog problem={saving.problem} onClose={saving.closeProblem} />
      )}
      {closing.closing && (
        <UnsavedChangesDialog
          closingWindow={closing.closing.closingWindow}
          names={closing.closing.tabs.map((t) => t.doc?.fileName ?? t.title)}
          onSave={() => void closing.saveAndClose()}
          onDiscard={closing.discardAndClose}
          onCancel={closing.cancel}
        />
      )}
      {drafts.offer && !closing.closing && (
        <DraftOfferDialog
          offer={drafts.offer}
          onRestore={drafts.accept}
          onDiscard={drafts.discardAll}
          onKeep={drafts.keep}
        />
      )}
    </div>
  );
}
