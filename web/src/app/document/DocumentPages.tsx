// The middle of a document's workspace: the bars over the pages (a draft being restored, the text
// being edited, a place being asked for, a notice on the document) and the page view.
import type { CSSProperties, Dispatch, MutableRefObject } from 'react';
import type { FontAsset } from '../../documents/fontAssets';
import type { OpenDocument, SearchHit } from '../../documents/types';
import { DraftRestoreBar } from '../../drafts/DraftRestoreBar';
import type { SourceCheck } from '../../panels/unknownChars';
import { editingFontStack } from '../../shared/webFonts';
import { PageView, type Zoom } from '../../view';
import { PlacementBar } from '../../view/PlacementBar';
import type { useDraftRestore } from '../drafts/useDraftRestore';
import { EditBar } from '../editing/EditBar';
import type { useTextEditing } from '../editing/useTextEditing';
import type { useDocumentOpen } from '../opening/useDocumentOpen';
import { JournalOfferBar } from '../restart/JournalOfferBar';
import type { WorkbenchState } from '../shown/workbenchState';
import type { Tab, TabAction } from '../tabs/tabs';
import { DocumentNotice } from './DocumentNotice';
import { useLaunchPictureLayout } from './launchPicture';

interface Props {
  tab: Tab;
  doc: OpenDocument;
  text: Pick<
    ReturnType<typeof useTextEditing>,
    | 'editing'
    | 'preview'
    | 'chooseFont'
    | 'takeSuggestedSize'
    | 'runPreview'
    | 'commit'
    | 'cancel'
    | 'select'
    | 'changeText'
    | 'stepText'
  >;
  drafts: Pick<
    ReturnType<typeof useDraftRestore>,
    'restoring' | 'draft' | 'apply' | 'discard' | 'later' | 'retry' | 'reattach' | 'stop'
  >;
  opening: Pick<ReturnType<typeof useDocumentOpen>, 'restoreOffered' | 'discardOffered'>;
  dispatch: Dispatch<TabAction>;
  shown: Pick<WorkbenchState, 'placement' | 'zoom' | 'shownView'>;
  // The search hits drawn on the pages: only those found in the revision shown.
  highlights: SearchHit[];
  fonts: FontAsset[];
  sourceCheck: SourceCheck | null;
  editingFamily: string | null;
  pageView: MutableRefObject<HTMLDivElement | null>;
  currentPage: number;
  onGoToPage: (index: number) => void;
  onZoomChange: (zoom: Zoom) => void;
  onPageCount: (count: number) => void;
}

export function DocumentPages(props: Props) {
  const { tab, doc, text, drafts, opening, shown, editingFamily } = props;
  useLaunchPictureLayout(props.pageView);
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
          fonts={props.fonts}
          sourceCheck={props.sourceCheck}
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
          onRestore={() => void opening.restoreOffered(tab)}
          onDiscard={() => opening.discardOffered(tab)}
        />
      )}
      {tab.notice !== null && (
        <DocumentNotice
          text={tab.notice}
          onDismiss={() =>
            props.dispatch({ type: 'update', key: tab.key, change: { notice: null } })
          }
        />
      )}
      <div
        className="workspace-pageview"
        ref={props.pageView}
        style={
          editingFamily
            ? ({ '--wendle-editing-font': editingFontStack(editingFamily) } as CSSProperties)
            : undefined
        }
      >
        <PageView
          doc={doc}
          preview={text.preview}
          highlights={props.highlights}
          currentPage={props.currentPage}
          onCurrentPageChange={props.onGoToPage}
          zoom={shown.zoom}
          onZoomChange={props.onZoomChange}
          selectedUnitId={text.editing?.unit.unit_id ?? null}
          onSelectUnit={text.select}
          editingText={text.editing?.text ?? null}
          onEditingTextChange={text.changeText}
          onEditingStep={text.stepText}
          onPageCount={props.onPageCount}
          view={shown.shownView}
          placement={shown.placement}
        />
      </div>
    </section>
  );
}
