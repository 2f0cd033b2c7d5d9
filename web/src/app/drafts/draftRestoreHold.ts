// What the restore of drafts is given by the workbench, and what its parts share: the latest of
// that and of the restore's state (read when an answer comes back, renders later), the reducer's
// dispatch and the drafts kept on this machine.
import type { Dispatch } from 'react';
import type { CommitReply, OpenDocument, ShownPreview } from '../../documents/types';
import type { DraftStore } from '../../drafts/draftStore';
import type { DraftRestoreAction, DraftRestoreState } from '../../drafts/restoreFlow';
import type { TextUnit } from '../../view/pageModel';
import type { EditStart, TextEditing } from '../editing/textEditState';
import type { TabCaller } from '../session/documentCallers';

// What of the text editing the restore works with.
export interface RestoreTextEditing {
  editing: TextEditing | null;
  preview: ShownPreview | null;
  open: (unit: TextUnit, pageIndex: number, start: EditStart) => void;
  select: (unit: TextUnit | null, pageIndex: number) => void;
  cancel: () => void;
  showPanelPreview: (preview: ShownPreview | null) => void;
  committed: (reply: CommitReply) => void;
}

export interface DraftRestoreDeps {
  tabKey: string | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  text: RestoreTextEditing;
  onGoToPage: (pageIndex: number) => void;
  onMessage: (text: string) => void;
}

export interface DraftRestoreHold {
  latest: { readonly current: DraftRestoreDeps };
  current: { readonly current: DraftRestoreState };
  dispatch: Dispatch<DraftRestoreAction>;
  store: DraftStore | null;
}
