// What the Word dialog holds besides the conversion itself: the pages and the way chosen, a
// style reference being imported or one that failed, and each made file's saving.
import { MAX_WORD_PAGES, type WordChoice } from './wordRequest';

export type FileState =
  | { state: 'saving' }
  | { state: 'saved'; size: number; recorded: boolean }
  | { state: 'failed'; text: string };

export interface WordExportState {
  choice: WordChoice;
  styleBusy: boolean;
  styleError: string | null;
  // By file id; a file never saved has none.
  files: Readonly<Record<string, FileState>>;
}

// All pages where they fit in one conversion, else the page shown.
export function startingWordExport(pageCount: number): WordExportState {
  return {
    choice: {
      pages: pageCount <= MAX_WORD_PAGES ? 'all' : 'current',
      typed: '',
      mode: 'preserve',
      styleId: null,
    },
    styleBusy: false,
    styleError: null,
    files: {},
  };
}

export type WordExportAction =
  | { type: 'choice'; change: Partial<WordChoice> }
  | { type: 'style-importing' }
  | { type: 'style-failed'; text: string }
  | { type: 'style-done' }
  // A new conversion: the files of the one before are gone.
  | { type: 'started' }
  // A file's saving as it stands now; none when it went back to never saved (a cancel).
  | { type: 'file'; fileId: string; file: FileState | null };

export function reduceWordExport(state: WordExportState, action: WordExportAction) {
  switch (action.type) {
    case 'choice':
      return { ...state, choice: { ...state.choice, ...action.change } };
    case 'style-importing':
      return { ...state, styleBusy: true, styleError: null };
    case 'style-failed':
      return { ...state, styleError: action.text };
    case 'style-done':
      return { ...state, styleBusy: false };
    case 'started':
      return { ...state, files: {} };
    case 'file': {
      const { [action.fileId]: dropped, ...others } = state.files;
      return {
        ...state,
        files: action.file ? { ...others, [action.fileId]: action.file } : others,
      };
    }
  }
}

export function anySaving(state: WordExportState): boolean {
  return Object.values(state.files).some((f) => f.state === 'saving');
}
