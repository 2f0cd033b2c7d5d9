// A page edit waiting to be applied, as a draft, and the candidate a draft makes again: the page
// panel has one candidate at a time, so its draft has one id per revision.
import type { PageDraft } from '../drafts/draftKinds';
import type { DraftCandidate } from '../drafts/draftCandidate';
import { describeMutation, type PageMutation } from './pageEdits';

export const PAGE_DRAFT_ID = 'pages';

export function pageDraft(mutation: PageMutation, pageIndex: number, now: number): PageDraft {
  return {
    kind: 'page',
    id: PAGE_DRAFT_ID,
    pageIndex,
    label: describeMutation(mutation),
    updatedAt: now,
    images: [],
    mutation,
  };
}

export function pageDraftCandidate(draft: PageDraft, sessionId: string): DraftCandidate {
  return {
    preview: { command: 'editor_page_preview', args: { sessionId, request: draft.mutation } },
    commit: 'editor_page_commit',
    kind: 'pages',
  };
}
