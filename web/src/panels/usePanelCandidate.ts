// A panel's edit of the document as a candidate first: a text preview batch made of the panel's
// operations is shown on the page in place of the document until the user applies it (the one
// commit every preview shares) or lets it go; until then it is kept as a draft of the revision.
import { useState } from 'react';
import { readCommitReply, readPreviewReply, type PreviewReply } from '../documents/replies';
import { numberStacking } from '../documents/stackingOrder';
import type { ShownPreview } from '../documents/types';
import type { Draft } from '../drafts/draftKinds';
import { dropDraft, keepDraft, type DraftPlace } from '../drafts/draftMirror';
import { useProblemOffer } from '../shared/problemOffer';
import type { PagePanelProps } from './panelProps';
import type { CommandAction } from './useCommandAction';
import { useOwnedPreview } from './useOwnedOutput';

export interface PendingCandidate {
  previewId: string;
  // What the candidate does, in the user's words.
  description: string;
  // Where its draft is kept.
  draft?: DraftPlace;
}

export function usePanelCandidate(
  props: Pick<PagePanelProps, 'doc' | 'onPreview' | 'onCommitted'>,
  action: CommandAction,
  kind: ShownPreview['kind'],
) {
  const candidate = useOwnedPreview(props.onPreview);
  const [pending, setPending] = useState<PendingCandidate | null>(null);
  // A failed preview or commit may be reported.
  const offerProblem = useProblemOffer();
  const failed = (step: 'preview' | 'commit') => (error: unknown) =>
    offerProblem(step, error, props.doc.fileName);

  // Shows a candidate another preview command made, kept as `draft` until it is applied or let go.
  function showMade(made: PreviewReply, description: string, draft?: Draft) {
    const place = draft && keepDraft(props.doc, draft);
    setPending({ previewId: made.previewId, description, ...(place ? { draft: place } : {}) });
    const shown: ShownPreview = { previewId: made.previewId, kind };
    if (made.fileSize !== undefined) shown.fileSize = made.fileSize;
    candidate.show(shown);
  }

  async function preview(
    operations: unknown[],
    description: string,
    draft?: Draft,
  ): Promise<boolean> {
    const made = await action.run(
      'editor_text_preview',
      readPreviewReply,
      { sessionId: props.doc.sessionId, request: { operations: numberStacking(operations) } },
      failed('preview'),
    );
    if (!made) return false;
    showMade(made, description, draft);
    return true;
  }

  async function commit(): Promise<boolean> {
    if (!pending) return false;
    const reply = await action.run(
      'editor_text_commit',
      readCommitReply,
      { sessionId: props.doc.sessionId, request: { previewId: pending.previewId } },
      failed('commit'),
    );
    if (!reply) return false;
    dropDraft(pending.draft ?? null);
    setPending(null);
    candidate.clear();
    props.onCommitted(reply);
    return true;
  }

  function discard() {
    dropDraft(pending?.draft ?? null);
    setPending(null);
    candidate.clear();
  }

  return { pending, preview, showMade, commit, discard };
}
