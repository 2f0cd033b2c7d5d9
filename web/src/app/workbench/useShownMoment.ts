// Where the document shown stands, for the status line's messages about it: its tab and revision,
// and the change pending on it (the candidate shown, or a text edited away from the unit's own).
import { useEffect, type Dispatch } from 'react';
import type { ShownPreview } from '../../documents/types';
import type { TextEditing } from '../editing/textEditState';
import type { WorkbenchAction } from '../shown/workbenchState';

interface ShownDocument {
  tabKey: string | null;
  revisionId: string | null;
  editing: TextEditing | null;
  preview: ShownPreview | null;
}

export function useShownMoment(shown: ShownDocument, show: Dispatch<WorkbenchAction>) {
  const { tabKey, revisionId, editing } = shown;
  const edited = editing?.text !== editing?.unit.text ? editing?.unit.unit_id : null;
  const previewId = shown.preview?.previewId ?? null;
  const pending = previewId ?? (edited ? `edit:${edited}` : null);
  useEffect(() => {
    const moment = tabKey && revisionId ? { tabKey, revisionId, previewId, pending } : null;
    show({ type: 'moment', moment });
  }, [tabKey, revisionId, previewId, pending, show]);
}
