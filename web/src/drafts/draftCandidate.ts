// What restoring a draft of a tool's candidate asks of the engine: the preview command that makes
// the same candidate again on the document as it stands, the command that commits it, how the
// page view names what it shows, and what tells the engine when the candidate is let go. Each
// feature builds its own from its kind of draft; a draft that can no longer be made says why
// instead.
import type { ShownPreview } from '../documents/types';

export interface DraftCandidate {
  preview: { command: string; args: Record<string, unknown> };
  commit: 'editor_text_commit' | 'editor_page_commit';
  kind: ShownPreview['kind'];
  abandon?: { command: string; args: Record<string, unknown> };
}

export type DraftCandidateOrProblem = DraftCandidate | { problem: string };
