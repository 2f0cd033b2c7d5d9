// The workbench: tabs of open documents over a toolbar, thumbnails, the pages and a side panel,
// with the start screen when nothing is open, and the status line at the foot. Its state and
// hooks are useWorkbench's; its parts are components of their own.
import { ProblemOfferContext } from '../../shared/problemOffer';
import { DocumentPages } from '../document/DocumentPages';
import { DocumentSide } from '../document/DocumentSide';
import { DocumentWorkspace } from '../document/DocumentWorkspace';
import { StartScreen } from '../frame/StartScreen';
import { StatusLine } from '../frame/StatusLine';
import { TabBar } from '../frame/TabBar';
import { Toolbar } from '../frame/Toolbar';
import { TooltipLayer } from '../frame/TooltipLayer';
import { WorkspaceWaiting } from '../frame/WorkspaceWaiting';
import { shownHighlights } from '../shown/workbenchState';
import { WorkbenchDialogs } from './WorkbenchDialogs';
import { useWorkbench } from './useWorkbench';

export function App() {
  const wb = useWorkbench();
  const { workspace, tab, doc, caller, shown, show, opening, text } = wb;
  return (
    <ProblemOfferContext.Provider value={wb.problems.offer}>
      <div className="app">
        <Toolbar
          doc={doc}
          busy={wb.busy}
          zoom={shown.zoom}
          currentPage={wb.currentPage}
          showThumbnails={shown.showThumbnails}
          showPanel={shown.showPanel}
          watermarksOpen={shown.watermarksOpen && doc !== null}
          agentOpen={shown.agentOpen && !shown.watermarksOpen && doc !== null}
          account={wb.account.state}
          onOpen={opening.pick}
          onCreate={() => void opening.createBlank()}
          onSave={() => wb.save(false)}
          onSaveAs={() => wb.save(true)}
          onUndo={() => void text.undo()}
          onRedo={() => void text.redo()}
          onExportWord={() => show({ type: 'word', open: true })}
          onWatermarks={() => show({ type: 'watermarks-toggled' })}
          onAgent={() => show({ type: 'agent-toggled' })}
          onZoomChange={wb.onZoomChange}
          onGoToPage={wb.goToPage}
          onToggleThumbnails={() => show({ type: 'thumbnails-toggled' })}
          onTogglePanel={() => show({ type: 'panel-toggled' })}
          onSettings={() => show({ type: 'settings', open: true })}
        />
        <TabBar
          tabs={workspace.tabs}
          activeKey={workspace.activeKey}
          onSelect={(key) => wb.dispatch({ type: 'select', key })}
          onClose={wb.closing.requestClose}
        />
        <main className="workspace">
          {!tab && (
            <StartScreen
              health={wb.health}
              onOpen={opening.pick}
              onCreate={() => void opening.createBlank()}
            />
          )}
          {tab && !doc && <WorkspaceWaiting tab={tab} onRetry={opening.retry} />}
          {tab && doc && caller && (
            <DocumentWorkspace
              doc={doc}
              caller={caller}
              showThumbnails={shown.showThumbnails}
              text={text}
              currentPage={wb.currentPage}
              onGoToPage={wb.goToPage}
              ensureSignedIn={wb.ensureSignedIn}
              onMessage={wb.onMessage}
              onNotice={wb.onNotice}
              onError={wb.onError}
            >
              <DocumentPages
                tab={tab}
                doc={doc}
                text={text}
                drafts={wb.drafts}
                opening={opening}
                dispatch={wb.dispatch}
                shown={shown}
                highlights={shownHighlights(shown)}
                fonts={wb.fonts}
                sourceCheck={wb.sourceCheck}
                editingFamily={wb.editingFamily}
                pageView={wb.pageView}
                currentPage={wb.currentPage}
                onGoToPage={wb.goToPage}
                onZoomChange={wb.onZoomChange}
                onPageCount={wb.onPageCount}
              />
              <DocumentSide
                tab={tab}
                doc={doc}
                caller={caller}
                text={text}
                shown={shown}
                show={show}
                fonts={wb.fonts}
                signedIn={wb.account.state.status === 'signed-in'}
                searches={wb.searches}
                onFontsChanged={wb.reloadFonts}
                onView={wb.onView}
                onPlace={wb.onPlace}
                currentPage={wb.currentPage}
                onGoToPage={wb.goToPage}
                onHighlights={wb.onHighlights}
                onMessage={wb.onMessage}
                ensureSignedIn={wb.ensureSignedIn}
              />
            </DocumentWorkspace>
          )}
        </main>
        <StatusLine
          message={shown.status}
          health={wb.health}
          tasks={wb.tasks}
          onDismiss={() => show({ type: 'status', message: null })}
        />
        <WorkbenchDialogs
          tab={tab}
          doc={doc}
          caller={caller}
          shown={shown}
          show={show}
          account={wb.account}
          updates={wb.updates}
          signIn={wb.signIn}
          saving={wb.saving}
          problems={wb.problems}
          closing={wb.closing}
          drafts={wb.drafts}
          currentPage={wb.currentPage}
          ensureSignedIn={wb.ensureSignedIn}
          onMessage={wb.onMessage}
        />
        <TooltipLayer />
      </div>
    </ProblemOfferContext.Provider>
  );
}
