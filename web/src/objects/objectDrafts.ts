// The objects panel's candidate as a draft (an icon or a library image placed in a box of a page,
// or an image of the page deleted), and the candidate a draft makes again. The panel has one
// candidate at a time, so its draft has one id per revision. A placed image names its library
// asset, which a restore checks is still there.
import type { PdfRect } from '../bridge/pdfRect';
import { numberStacking } from '../documents/stackingOrder';
import type { DraftCandidate } from '../drafts/draftCandidate';
import type { ImageDraft, ImageRef, ObjectDraft } from '../drafts/draftKinds';
import { iconOperation, imageOperation } from './pageObjects';

export const OBJECT_DRAFT_ID = 'objects';

export function iconDraft(
  page: number,
  bbox: PdfRect,
  iconName: string,
  colour: string,
  label: string,
  now: number,
): ObjectDraft {
  return {
    kind: 'object',
    id: OBJECT_DRAFT_ID,
    pageIndex: page,
    label,
    updatedAt: now,
    images: [],
    edit: { action: 'insert-icon', page, bbox, iconName, colour },
  };
}

export function imageDeleteDraft(
  pageIndex: number,
  elementId: string,
  label: string,
  now: number,
): ObjectDraft {
  return {
    kind: 'object',
    id: OBJECT_DRAFT_ID,
    pageIndex,
    label,
    updatedAt: now,
    images: [],
    edit: { action: 'delete-image', elementId },
  };
}

export function imageDraft(
  page: number,
  bbox: PdfRect,
  image: ImageRef,
  label: string,
  now: number,
): ImageDraft {
  return {
    kind: 'image',
    id: OBJECT_DRAFT_ID,
    pageIndex: page,
    label,
    updatedAt: now,
    images: [image],
    page,
    bbox,
  };
}

function textPreview(sessionId: string, operations: unknown[]): DraftCandidate {
  return {
    preview: {
      command: 'editor_text_preview',
      args: { sessionId, request: { operations: numberStacking(operations) } },
    },
    commit: 'editor_text_commit',
    kind: 'object',
  };
}

export function objectDraftCandidate(
  draft: ObjectDraft | ImageDraft,
  sessionId: string,
): DraftCandidate {
  if (draft.kind === 'image') {
    const assetId = draft.images[0]?.assetId ?? '';
    return textPreview(sessionId, [imageOperation(draft.page, draft.bbox, assetId)]);
  }
  const { edit } = draft;
  if (edit.action === 'delete-image') {
    return {
      preview: {
        command: 'editor_delete_preview',
        args: { sessionId, request: { elementId: edit.elementId } },
      },
      commit: 'editor_text_commit',
      kind: 'object',
    };
  }
  return textPreview(sessionId, [iconOperation(edit.page, edit.bbox, edit.iconName, edit.colour)]);
}
