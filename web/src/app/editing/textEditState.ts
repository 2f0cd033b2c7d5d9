// What the text editing shows, as one reducer: the text unit being edited with its text, font,
// size, the editor's own undo history and the preflight's advice; and the candidate shown in place
// of the committed PDF (the text edit's own or a side panel's). Pure, so that every transition is
// named and tested; the hook (useTextEditing) runs the commands and dispatches what came of them.
import type { ShownPreview } from '../../documents/types';
import type { TextUnit } from '../../view/pageModel';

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
  // The editor's undo history: the texts before the one shown (oldest first) and those undone
  // (next first). A run of typing is one step.
  earlier: string[];
  later: string[];
  // When the current run of typing last changed the text; none once a step ended it.
  typedAt: number | null;
}

// What an edit is opened again with: a draft's text, font, size and undo history.
export interface EditStart {
  text: string;
  fontAssetId: string | null;
  fontSize: number | null;
  earlier: string[];
  later: string[];
}

export interface TextEditState {
  editing: TextEditing | null;
  preview: ShownPreview | null;
}

// What a finished preview tells the editor: a note of a text it narrowed to fit its line, or, for
// a text too long for it, the preflight's size that would fit; and its warnings.
export interface PreviewFindings {
  advice: string | null;
  suggestedFontSize: number | null;
  warnings: string[];
}

export type TextEditAction =
  // The tab, session or revision changed: unit ids and candidates belong to the one left.
  | { type: 'reset' }
  // A unit picked on the page (none closes the editor), with a draft to start from.
  | { type: 'select'; unit: TextUnit | null; pageIndex: number; start?: EditStart }
  // The text typed, at `at` (milliseconds): changes closer together than a pause are one step.
  | { type: 'text-changed'; text: string; at: number }
  | { type: 'text-undone' }
  | { type: 'text-redone' }
  | { type: 'font-chosen'; fontAssetId: string | null }
  | { type: 'suggested-size-taken' }
  // A preview or commit of the edit began.
  | { type: 'busy' }
  // A preview or commit of the edit ended without a candidate; `unit` set, only if the editor
  // still edits that unit; with what was found of a text refused for its length.
  | { type: 'settled'; unit?: TextUnit; findings?: Partial<PreviewFindings> }
  | { type: 'previewed'; unit: TextUnit; findings: PreviewFindings; preview: ShownPreview }
  // A side panel shows its own candidate (it takes the editor's place) or dropped it.
  | { type: 'panel-preview'; preview: ShownPreview | null };

export const noTextEdit: TextEditState = { editing: null, preview: null };

// A pause in typing this long ends a step of the undo history.
export const TYPING_PAUSE_MS = 1000;
// Steps the undo history keeps at most, the oldest going first.
export const HISTORY_STEPS = 100;

function editUnit(unit: TextUnit, pageIndex: number, start?: EditStart): TextEditing {
  return {
    unit,
    pageIndex,
    text: start?.text ?? unit.text,
    fontAssetId: start?.fontAssetId ?? null,
    fontSize: start?.fontSize ?? null,
    advice: null,
    suggestedFontSize: null,
    warnings: [],
    busy: false,
    earlier: start?.earlier.slice(-HISTORY_STEPS) ?? [],
    later: start?.later.slice(0, HISTORY_STEPS) ?? [],
    typedAt: null,
  };
}

function typed(e: TextEditing, text: string, at: number): TextEditing {
  const running = e.typedAt !== null && at - e.typedAt < TYPING_PAUSE_MS;
  const earlier = running || text === e.text ? e.earlier : [...e.earlier, e.text];
  return {
    ...e,
    text,
    earlier: earlier.slice(-HISTORY_STEPS),
    later: [],
    typedAt: at,
    advice: null,
    warnings: [],
  };
}

function undone(e: TextEditing): TextEditing {
  const text = e.earlier.at(-1);
  if (text === undefined) return e;
  return {
    ...e,
    text,
    earlier: e.earlier.slice(0, -1),
    later: [e.text, ...e.later],
    typedAt: null,
  };
}

function redone(e: TextEditing): TextEditing {
  const [text, ...later] = e.later;
  if (text === undefined) return e;
  return { ...e, text, earlier: [...e.earlier, e.text], later, typedAt: null };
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
        editing: action.unit ? editUnit(action.unit, action.pageIndex, action.start) : null,
      };
    case 'text-changed':
      return changeEdit(state, (e) => typed(e, action.text, action.at));
    case 'text-undone':
      return state.editing?.earlier.length ? changeEdit(state, undone) : state;
    case 'text-redone':
      return state.editing?.later.length ? changeEdit(state, redone) : state;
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
      return settle(state, action.unit, action.findings ?? {});
    case 'previewed':
      return { ...settle(state, action.unit, action.findings), preview: action.preview };
    case 'panel-preview':
      if (action.preview) return { ...state, editing: null, preview: action.preview };
      // The panel dropping its candidate leaves a text candidate alone.
      return { ...state, preview: state.preview?.kind === 'text' ? state.preview : null };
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
