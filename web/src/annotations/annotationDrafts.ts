// The annotations panel's candidate as a draft: a pending annotation edit is its opaque id (a new
// annotation's is also its "client_id") with its "edit_annotation" operation, which names the
// revision it was made for. A draft whose revision is no longer the document's is stale: the
// engine would refuse it, so it is not made again. A stamp's draft names the library image it
// shows, if any.
import type { DraftCandidateOrProblem } from '../drafts/draftCandidate';
import type { AnnotationDraft, ImageRef } from '../drafts/draftKinds';
import type { OpenDocument } from '../documents/types';
import { newClientId, type annotationOperation } from './annotationEdits';

export const ANNOTATION_DRAFT_ID = 'annotations';

export function annotationDraft(
  operation: ReturnType<typeof annotationOperation>,
  label: string,
  now: number,
  stampImageName = '',
): AnnotationDraft {
  const patch = operation.annotation;
  const clientId = typeof patch.client_id === 'string' ? patch.client_id : null;
  const stamp = patch.action === 'create' && patch.subtype === 'Stamp';
  const imageId = patch.image_asset_id;
  const images: ImageRef[] =
    typeof imageId === 'string' && imageId !== ''
      ? [{ assetId: imageId, name: stampImageName }]
      : [];
  return {
    kind: stamp ? 'stamp' : 'annotation',
    id: ANNOTATION_DRAFT_ID,
    pageIndex: operation.page,
    label,
    updatedAt: now,
    images,
    annotation: { id: clientId ?? newClientId(), operation },
  };
}

export function annotationDraftCandidate(
  draft: AnnotationDraft,
  doc: OpenDocument,
): DraftCandidateOrProblem {
  const { operation } = draft.annotation;
  if (operation.expectedRevision !== doc.revisionId) {
    return { problem: '这处注释修改是在文档的另一版本上做的，无法恢复。' };
  }
  return {
    preview: {
      command: 'editor_text_preview',
      args: { sessionId: doc.sessionId, request: { operations: [operation] } },
    },
    commit: 'editor_text_commit',
    kind: 'annotation',
  };
}
