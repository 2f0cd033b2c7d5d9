// What the text editing shows, as one reducer: the text unit being edited with its text, font,
// size and the preflight's advice; the candidate shown in place of the committed PDF (the text
// edit's own or a side panel's); and the offer to restore drafts. Pure, so that every transition
// is named and tested; the hook (useTextEditing) runs the commands and dispatches what came of
// them.
import type { ShownPreview } from '../documents/types';
import type { TextDraft } from '../drafts/draftStore';
import type { TextUnit } from '../view/pageModel';

export interface TextEditing {
  unit: TextUnit;
  pageIndex: number;
  text: string;
  fontAssetId: string | null;
  fontSize: number | null;
  advice: string | null;
  suggestedFontSize: number | null;
  // Warnings of the candidate the user confirms by committing it.
  warnings: string[];
  busy: boolean;
}

export interface DraftOffer {
  docKey: string;
  revisionId: string;
  drafts: TextDraft[];
}

export interface TextEditState {
  editing: TextEditing | null;
  preview: ShownPreview | null;
  draftOffer: DraftOffer | null;
}

// What a finished preflight and preview tell the editor.
export interface PreviewFindings {
  advice: string | null;
  suggestedFontSize: number | null;
  warnings: string[];
}

export type TextEditAction =
  // The tab, session or revision changed: unit ids and candidates belong to the one left.
  | { type: 'reset' }
  // A unit picked on the page (none closes the editor), with a draft's text to start from.
  | { type: 'select'; unit: TextUnit | null; pageIndex: number; text?: string }
  | { type: 'text-changed'; text: string }
  | { type: 'font-chosen'; fontAssetId: string | null }
  | { type: 'suggested-size-taken' }
  // A preview or commit of the edit began.
  | { type: 'busy' }
  // A preview or commit of the edit ended without a candidate; `unit` set, only if the editor
  // still edits that unit.
  | { type: 'settled'; unit?: TextUnit }
  | { type: 'previewed'; unit: TextUnit; findings: PreviewFindings; preview: ShownPreview }
  // A side panel shows its own candidate (it takes the editor's place) or dropped it.
  | { type: 'panel-preview'; preview: ShownPreview | null }
  | { type: 'drafts-offered'; offer: DraftOffer }
  | { type: 'offer-closed' };

export const noTextEdit: TextEditState = { editing: null, preview: null, draftOffer: null };

function editUnit(unit: TextUnit, pageIndex: number, text: string): TextEditing {
  return {
    unit,
    pageIndex,
    text,
    fontAssetId: null,
    fontSize: null,
    advice: null,
    suggestedFontSize: null,
    warnings: [],
    busy: false,
  };
}

// The editor changed by `change`, if one is open; a changed edit drops its candidate.
function changeEdit(
  state: TextEditState,
  change: (editing: TextEditing) => TextEditing,
): TextEditState {
  return { ...state, preview: null, editing: state.editing ? change(state.editing) : null };
}

export function reduceTextEdit(state: TextEditState, action: TextEditAction): TextEditState {
  switch (action.type) {
    case 'reset':
      return { ...state, editing: null, preview: null };
    case 'select':
      return {
        ...state,
        preview: null,
        editing: action.unit
          ? editUnit(action.unit, action.pageIndex, action.text ?? action.unit.text)
          : null,
      };
    case 'text-changed':
      return changeEdit(state, (e) => ({ ...e, text: action.text, advice: null, warnings: [] }));
    case 'font-chosen':
      return changeEdit(state, (e) => ({ ...e, fontAssetId: action.fontAssetId }));
    case 'suggested-size-taken':
      return changeEdit(state, (e) =>
        e.suggestedFontSize === null
          ? e
          : { ...e, fontSize: e.suggestedFontSize, advice: null, suggestedFontSize: null },
      );
    case 'busy':
      return state.editing ? { ...state, editing: { ...state.editing, busy: true } } : state;
    case 'settled':
      return settle(state, action.unit, {});
    case 'previewed':
      return { ...settle(state, action.unit, action.findings), preview: action.preview };
    case 'panel-preview':
      if (action.preview) return { ...state, editing: null, preview: action.preview };
      // The panel dropping its candidate leaves a text candidate alone.
      return { ...state, preview: state.preview?.kind === 'text' ? state.preview : null };
    case 'drafts-offered':
      return { ...state, draftOffer: action.offer };
    case 'offer-closed':
      return { ...state, draftOffer: null };
  }
}

function settle(
  state: TextEditState,
  unit: TextUnit | undefined,
  findings: Partial<PreviewFindings>,
): TextEditState {
  const editing = state.editing;
  if (!editing || (unit !== undefined && editing.unit !== unit)) return state;
  return { ...state, editing: { ...editing, busy: false, ...findings } };
}
