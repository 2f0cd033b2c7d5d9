// The workbench: tabs of open documents over a toolbar, thumbnails, the pages and a side panel,
// with the start screen when nothing is open, and the status line at the foot.
import { useCallback, useEffect, useMemo, useReducer, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { ConfirmDialog } from '../dialogs/ConfirmDialog';
import { ProblemReportDialog } from '../dialogs/ProblemReportDialog';
import { SignInDialog } from '../dialogs/SignInDialog';
import type { SearchHit } from '../documents/types';
import { errorMessage } from '../errors/messages';
import { PageView, Thumbnails, type Zoom } from '../view';
import { createTabCallers } from './documentCallers';
import { EditBar } from './EditBar';
import { SidePanel } from './SidePanel';
import { StartScreen } from './StartScreen';
import { StatusLine, type StatusMessage } from './StatusLine';
import { TabBar } from './TabBar';
import { activeTab, emptyWorkspace, reduceTabs, type Tab } from './tabs';
import { Toolbar } from './Toolbar';
import { useDocumentOpen } from './useDocumentOpen';
import { useFonts } from './useFonts';
import { useSave } from './useSave';
import { useShortcuts } from './useShortcuts';
import { useSidecarHealth } from './useSidecarHealth';
import { useTasks } from './useTasks';
import { useTextEditing } from './useTextEditing';

export function App() {
  const [workspace, dispatch] = useReducer(reduceTabs, emptyWorkspace);
  const callers = useMemo(() => createTabCallers(invoke), []);
  const [status, setStatus] = useState<StatusMessage | null>(null);
  const [zoom, setZoom] = useState<Zoom>({ mode: 'fit-width', scale: 1 });
  const [pages, setPages] = useState<Record<string, number>>({});
  const [highlights, setHighlights] = useState<SearchHit[]>([]);
  const [showThumbnails, setShowThumbnails] = useState(true);
  const [showPanel, setShowPanel] = useState(true);
  const [closing, setClosing] = useState<Tab | null>(null);

  const onError = useCallback(
    (error: unknown) => setStatus({ text: errorMessage(error), error: true }),
    [],
  );
  const onMessage = useCallback((text: string) => setStatus({ text, error: false }), []);
  const onNotice = useCallback((text: string) => setStatus({ text, error: true }), []);

  const { health } = useSidecarHealth();
  const tasks = useTasks();
  const fonts = useFonts(onError);

  const tab = activeTab(workspace);
  const doc = tab?.status === 'ready' ? tab.doc : null;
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

  const opening = useDocumentOpen({ tabs: workspace.tabs, dispatch, callers, onError, onNotice });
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
  });
  const saving = useSave({ tabs: workspace.tabs, dispatch, onError, onMessage });

  const save = (asNewFile: boolean) => {
    if (tab) void saving.save(tab, asNewFile);
  };
  const requestClose = (target: Tab) => {
    if (target.doc?.dirty) setClosing(target);
    else opening.close(target);
  };
  useShortcuts({
    open: opening.pick,
    save: () => save(false),
    saveAs: () => save(true),
    undo: () => void text.undo(),
    redo: () => void text.redo(),
  });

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
  const busy = saving.saving !== null || (text.editing?.busy ?? false);

  return (
    <div className="app">
      <Toolbar
        doc={doc}
        busy={busy}
        zoom={zoom}
        currentPage={currentPage}
        showThumbnails={showThumbnails}
        showPanel={showPanel}
        onOpen={opening.pick}
        onCreate={() => void opening.createBlank()}
        onSave={() => save(false)}
        onSaveAs={() => save(true)}
        onUndo={() => void text.undo()}
        onRedo={() => void text.redo()}
        onZoomChange={onZoomChange}
        onGoToPage={goToPage}
        onToggleThumbnails={() => setShowThumbnails((v) => !v)}
        onTogglePanel={() => setShowPanel((v) => !v)}
      />
      <TabBar
        tabs={workspace.tabs}
        activeKey={workspace.activeKey}
        onSelect={(key) => dispatch({ type: 'select', key })}
        onClose={requestClose}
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
            {(tab.status === 'failed' || tab.status === 'lost') && (
              <>
                <p className="workspace-error">{tab.error}</p>
                {tab.status === 'failed' && tab.requestId && (
                  <button type="button" className="button" onClick={() => opening.retry(tab)}>
                    重试
                  </button>
                )}
              </>
            )}
          </div>
        )}
        {tab && doc && caller && (
          <div className="workspace-document">
            {showThumbnails && (
              <nav className="workspace-thumbnails" aria-label="缩略图">
                <Thumbnails
                  doc={doc}
                  preview={text.preview}
                  currentPage={currentPage}
                  onSelect={goToPage}
                />
              </nav>
            )}
            <section className="workspace-pages">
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
              <div className="workspace-pageview">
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
                  onPageCount={onPageCount}
                />
              </div>
            </section>
            {showPanel && (
              <SidePanel
                doc={doc}
                call={caller.call}
                pageIndex={currentPage}
                selectedUnitId={text.editing?.unit.unit_id ?? null}
                onPreview={text.showPanelPreview}
                onCommitted={text.committed}
                onHighlights={setHighlights}
                onGoToPage={goToPage}
              />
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
      {saving.signIn && (
        <SignInDialog
          qrcode={saving.signIn.qrcode}
          error={saving.signIn.error}
          onCancel={saving.cancelSignIn}
        />
      )}
      {saving.problem && (
        <ProblemReportDialog problem={saving.problem} onClose={saving.closeProblem} />
      )}
      {closing && (
        <ConfirmDialog
          name="close-dirty"
          title="关闭文档"
          text={`“${closing.doc?.fileName ?? closing.title}”有未保存的修改，关闭后这些修改将丢失。确定要关闭吗？`}
          confirmLabel="不保存并关闭"
          danger
          onConfirm={() => {
            opening.close(closing);
            setClosing(null);
          }}
          onCancel={() => setClosing(null)}
        />
      )}
      {text.draftOffer && !closing && (
        <ConfirmDialog
          name="draft-restore"
          title="恢复草稿"
          text={`此文档有 ${text.draftOffer.drafts.length} 处未完成的文字修改草稿，是否恢复？`}
          confirmLabel="恢复"
          cancelLabel="丢弃"
          onConfirm={() => void text.restoreDrafts()}
          onCancel={text.discardDrafts}
          onDismiss={text.keepDrafts}
        />
      )}
    </div>
  );
}
