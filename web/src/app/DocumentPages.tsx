// The middle of a document's workspace: the bars over the pages (a draft being restored, the text
// being edited, a place being asked for, a notice on the document) and the page view.
import type { CSSProperties } from 'react';
import type { OpenDocument } from '../documents/types';
import { DraftRestoreBar } from '../drafts/DraftRestoreBar';
import { editingFontStack } from '../shared/webFonts';
import { PageView } from '../view';
import { PlacementBar } from '../view/PlacementBar';
import { DocumentNotice } from './DocumentNotice';
import { EditBar } from './EditBar';
import { JournalOfferBar } from './JournalOfferBar';
import { useLaunchPictureLayout } from './launchPicture';
import type { Tab } from './tabs';
import { shownHighlights } from './workbenchState';
import type { Workbench } from './useWorkbench';

interface Props {
  wb: Workbench;
  tab: Tab;
  doc: OpenDocument;
}

export function DocumentPages({ wb, tab, doc }: Props) {
  const { text, drafts, shown, editingFamily } = wb;
  useLaunchPictureLayout(wb.pageView);
  return (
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
          fonts={wb.fonts}
          sourceCheck={wb.sourceCheck}
          onChooseFont={text.chooseFont}
          onTakeSuggestedSize={text.takeSuggestedSize}
          onPreview={() => void text.runPreview()}
          onCommit={() => void text.commit()}
          onCancel={text.cancel}
        />
      )}
      {shown.placement && <PlacementBar request={shown.placement} />}
      {tab.offer && (
        <JournalOfferBar
          offer={tab.offer}
          onRestore={() => void wb.opening.restoreOffered(tab)}
          onDiscard={() => wb.opening.discardOffered(tab)}
        />
      )}
      {tab.notice !== null && (
        <DocumentNotice
          text={tab.notice}
          onDismiss={() => wb.dispatch({ type: 'update', key: tab.key, change: { notice: null } })}
        />
      )}
      <div
        className="workspace-pageview"
        ref={wb.pageView}
        style={
          editingFamily
            ? ({ '--wendle-editing-font': editingFontStack(editingFamily) } as CSSProperties)
            : undefined
        }
      >
        <PageView
          doc={doc}
          preview={text.preview}
          highlights={shownHighlights(shown)}
          currentPage={wb.currentPage}
          onCurrentPageChange={wb.goToPage}
          zoom={shown.zoom}
          onZoomChange={wb.onZoomChange}
          selectedUnitId={text.editing?.unit.unit_id ?? null}
          onSelectUnit={text.select}
          editingText={text.editing?.text ?? null}
          onEditingTextChange={text.changeText}
          onEditingStep={text.stepText}
          onPageCount={wb.onPageCount}
          view={shown.shownView}
          placement={shown.placement}
        />
      </div>
    </section>
  );
}
