// A replacement writes each unit as the text editor writes an edit of it in the unit's own font:
// the panel's candidate and the one its draft makes again are the same.
import type { UpdateOperation } from '../../replace';
import { previewArgs } from './textEditRequests';

export const replaceUpdate: UpdateOperation = ({ pageIndex, unit, text }) => {
  const edit = { sessionId: '', pageIndex, unit, text, fontAssetId: null, fontSize: null };
  return previewArgs(edit).request.operations[0] ?? {};
};
