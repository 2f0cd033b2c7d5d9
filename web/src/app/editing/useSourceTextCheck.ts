// Whether the text being edited can be written in its font: asked of the engine once the text
// and the font have not changed for a moment, so that typing is not held up by a check per key,
// and only the answer for the text as it stands now is shown.
import { useEffect, useMemo, useState } from 'react';
import type { OpenDocument } from '../../documents/types';
import {
  editedTextCheckRequest,
  readSourceCheck,
  type SourceCheck,
} from '../../panels/unknownChars';
import { quietLatest } from '../../shared/quietLatest';
import type { TabCaller } from '../session/documentCallers';
import type { TextEditing } from './textEditState';

// How long the text and font stay unchanged before they are checked.
export const SOURCE_CHECK_QUIET_MS = 300;

export function useSourceTextCheck(
  editing: TextEditing | null,
  doc: OpenDocument | null,
  caller: TabCaller | null,
): SourceCheck | null {
  const [check, setCheck] = useState<SourceCheck | null>(null);
  // An answer for a revision the document has left is none.
  const quiet = useMemo(
    () => quietLatest<SourceCheck | undefined>(SOURCE_CHECK_QUIET_MS, (a) => setCheck(a ?? null)),
    [],
  );
  const unitId = editing?.unit.unit_id ?? null;
  const unitText = editing?.unit.text ?? null;
  const pageIndex = editing?.pageIndex ?? 0;
  const text = editing?.text ?? null;
  const fontAssetId = editing?.fontAssetId ?? null;
  const sessionId = doc?.sessionId ?? null;
  const revisionId = doc?.revisionId ?? null;

  useEffect(() => {
    quiet.cancel();
    setCheck(null);
    // The unit as it is needs no check: it is written already.
    if (!caller || unitId === null || text === null || revisionId === null) return;
    if (text === unitText && fontAssetId === null) return;
    const edit = { unitId, pageIndex, text, fontAssetId };
    quiet.ask(() =>
      caller.call('editor_source_text_check', readSourceCheck, {
        sessionId,
        request: editedTextCheckRequest(revisionId, edit),
      }),
    );
  }, [quiet, caller, sessionId, revisionId, unitId, unitText, pageIndex, text, fontAssetId]);

  useEffect(() => quiet.cancel, [quiet]);
  return check;
}
