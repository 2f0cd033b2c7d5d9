// The annotation chosen: its kind and author, its text edited, or the annotation deleted, each
// previewed on the page before it is applied (and kept as a draft until then).
import { Trash2 } from 'lucide-react';
import type { OpenDocument } from '../documents/types';
import type { usePanelCandidate } from '../panels/usePanelCandidate';
import { annotationDraft } from './annotationDrafts';
import {
  annotationOperation,
  deletePatch,
  subtypeLabel,
  updatePatch,
  type PageAnnotation,
} from './annotationEdits';
import type { AnnotationList } from './useAnnotationList';

interface Props {
  doc: OpenDocument;
  list: AnnotationList;
  chosen: PageAnnotation;
  candidate: ReturnType<typeof usePanelCandidate>;
  busy: boolean;
}

export function AnnotationDetail({ doc, list, chosen, candidate, busy }: Props) {
  // An edit of the annotation chosen, previewed and kept as a draft.
  const previewEdit = (page: number, patch: Record<string, unknown>, description: string) => {
    const operation = annotationOperation(doc.revisionId, page, patch);
    void candidate.preview(
      [operation],
      description,
      annotationDraft(operation, description, Date.now()),
    );
  };
  return (
    <div className="candidate-bar" data-annotation-detail={chosen.annotationId}>
      <p className="panel__note">
        {subtypeLabel(chosen.subtype)}
        {chosen.author ? ` · ${chosen.author}` : ''}
      </p>
      {chosen.editable && chosen.subtype !== 'Stamp' && (
        <textarea
          className="object-panel__text"
          value={list.draftText}
          onChange={(e) => list.setDraftText(e.target.value)}
        />
      )}
      <div className="panel__actions">
        {chosen.editable && chosen.subtype !== 'Stamp' && (
          <button
            type="button"
            className="panel__button"
            data-action="annotation-update"
            disabled={busy || list.draftText === chosen.contents || candidate.pending !== null}
            onClick={() =>
              previewEdit(
                chosen.page,
                updatePatch(chosen.annotationId, list.draftText),
                `修改第 ${chosen.page + 1} 页${subtypeLabel(chosen.subtype)}的文字`,
              )
            }
          >
            保存修改
          </button>
        )}
        {chosen.removable && (
          <button
            type="button"
            className="panel__button panel__button--danger"
            data-action="annotation-delete"
            disabled={busy || candidate.pending !== null}
            onClick={() =>
              previewEdit(
                chosen.page,
                deletePatch(list.items ?? [], chosen.annotationId),
                `删除第 ${chosen.page + 1} 页的${subtypeLabel(chosen.subtype)}`,
              )
            }
          >
            <Trash2 size={14} /> 删除
          </button>
        )}
      </div>
    </div>
  );
}
