// The layers' display about to become the document's default, as a draft: which layers are on
// and off. The layer panel has one candidate at a time, so its draft has one id per revision.
import type { DraftCandidate } from '../drafts/draftCandidate';
import type { LayerDraft } from '../drafts/draftKinds';
import type { OpenDocument } from '../documents/types';
import { viewStates, type LayerState } from './layerState';

export const LAYER_DRAFT_ID = 'layers';

export function layerDraft(state: LayerState, now: number): LayerDraft {
  return {
    kind: 'layer',
    id: LAYER_DRAFT_ID,
    pageIndex: state.page,
    label: '将当前的图层显示设为文档默认',
    updatedAt: now,
    images: [],
    configId: state.defaultConfigId,
    states: viewStates(state),
  };
}

// The same request as the panel's, naming the revision the document stands at.
export function layerDraftCandidate(draft: LayerDraft, doc: OpenDocument): DraftCandidate {
  return {
    preview: {
      command: 'editor_optional_content_preview',
      args: {
        sessionId: doc.sessionId,
        request: {
          expectedRevision: doc.revisionId,
          action: 'set_default',
          configId: draft.configId,
          states: draft.states,
        },
      },
    },
    commit: 'editor_text_commit',
    kind: 'layer',
  };
}
