// The candidate each kind of tool draft makes again, on the document as it stands: the features'
// own requests, after what they need to know of the document first (the pages a watermark can go
// on, the units a replacement rewrites). Undefined when an answer was dropped because the
// document moved on meanwhile.
import { annotationDraftCandidate } from '../../annotations/annotationDrafts';
import type { DocumentCaller, OpenDocument } from '../../documents/types';
import type { DraftCandidateOrProblem } from '../../drafts/draftCandidate';
import type { Draft, TextDraft } from '../../drafts/draftKinds';
import { layerDraftCandidate } from '../../layers/layerDrafts';
import { objectDraftCandidate } from '../../objects/objectDrafts';
import { pageDraftCandidate } from '../../pages/pageDrafts';
import { replaceDraftCandidate } from '../../replace/replaceDrafts';
import { additionArgs, newGroupId, readWatermarkPages } from '../../watermarks/watermarkAddition';
import { watermarkDraftCandidate } from '../../watermarks/watermarkDrafts';
import { replaceUpdate } from '../editing/replaceUpdate';

export type ToolDraft = Exclude<Draft, TextDraft>;

export async function toolDraftCandidate(
  draft: ToolDraft,
  doc: OpenDocument,
  call: DocumentCaller,
): Promise<DraftCandidateOrProblem | undefined> {
  switch (draft.kind) {
    case 'page':
      return pageDraftCandidate(draft, doc.sessionId);
    case 'object':
    case 'image':
      return objectDraftCandidate(draft, doc.sessionId);
    case 'annotation':
    case 'stamp':
      return annotationDraftCandidate(draft, doc);
    case 'layer':
      return layerDraftCandidate(draft, doc);
    case 'watermark': {
      const args = additionArgs(doc.sessionId, 'capabilities', doc.revisionId);
      const pages = await call('editor_watermark_addition', readWatermarkPages, args);
      return pages && watermarkDraftCandidate(draft, doc, pages, newGroupId());
    }
    case 'replace':
      return replaceDraftCandidate(draft, doc, call, replaceUpdate);
  }
}
