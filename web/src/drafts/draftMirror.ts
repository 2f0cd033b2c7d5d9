// A tool's pending edit mirrored to the drafts of the revision it was made on, and taken out again
// once it is committed or let go. The place is taken when the edit is made: its commit moves the
// document on before the draft is taken out.
import type { OpenDocument } from '../documents/types';
import type { Draft } from './draftKinds';
import { localDraftStore } from './draftStore';

export interface DraftPlace {
  docKey: string;
  revisionId: string;
  draftId: string;
}

// Keeps `draft` among the drafts of the revision `doc` stands at, and answers where. A storage
// that refuses it leaves editing as it is: the edit is only not kept.
export function keepDraft(doc: OpenDocument, draft: Draft): DraftPlace {
  const place = { docKey: doc.key, revisionId: doc.revisionId, draftId: draft.id };
  localDraftStore()?.save(place.docKey, place.revisionId, draft);
  return place;
}

export function dropDraft(place: DraftPlace | null): void {
  if (place) localDraftStore()?.remove(place.docKey, place.revisionId, place.draftId);
}
