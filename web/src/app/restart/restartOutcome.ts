// Where a tab stands once its document is open in a new engine's session and its edits were made
// again (as far as they could be): the document, the revision that stands for the one last saved,
// what the tab tells the user, and where the drafts typed on the old revisions belong now.
import type { OpenDocument } from '../../documents/types';
import { restartedDocument, type EditorSession } from '../session/documentSession';
import type { EditJournal } from '../session/editJournal';
import type { ReplayOutcome } from './journalReplay';
import { changedFileNotice, unrestoredNotice } from './restartReport';

export interface RestartedTab {
  doc: OpenDocument;
  savedRevisionId: string | null;
  notice: string | null;
  complete: boolean;
  // Old revision id to new, for the drafts kept under the old ones.
  draftMoves: [string, string][];
}

// The outcome of a journal none of whose edits was made again.
export function nothingReplayed(journal: EditJournal, session: EditorSession): ReplayOutcome {
  return {
    revisions: new Map([[journal.base, session.artifactRevisionId]]),
    reached: null,
    replayed: 0,
    failed: null,
    abandoned: false,
  };
}

export function restartedTab(
  before: { doc: OpenDocument; savedRevisionId: string | null; journal: EditJournal },
  session: EditorSession,
  outcome: ReplayOutcome,
  fileChanged: boolean,
): RestartedTab {
  const { journal } = before;
  const complete = !fileChanged && outcome.failed === null;
  const saved = before.savedRevisionId;
  // A save the replay did not get back to is not the state shown: the tab stays unsaved.
  const savedRevisionId = saved === null ? null : (outcome.revisions.get(saved) ?? null);
  const doc = restartedDocument(before.doc, session, outcome.reached, complete, savedRevisionId);
  const notice = fileChanged
    ? changedFileNotice(journal.entries)
    : outcome.failed
      ? unrestoredNotice(journal.entries, outcome.failed.index, outcome.failed.error)
      : null;
  const draftMoves = [...outcome.revisions];
  // What was typed on the revision shown last is offered where the document stands now, also
  // when not every edit under it came back (the draft offer tells a text that is gone).
  if (!outcome.revisions.has(before.doc.revisionId))
    draftMoves.push([before.doc.revisionId, doc.revisionId]);
  return { doc, savedRevisionId, notice, complete, draftMoves };
}
