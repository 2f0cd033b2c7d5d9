// What the split dialog holds: the way of splitting with the number or size each way needs, the
// document's bookmark levels as the engine reads them, and whether the files are being written.
import {
  suggestedBookmarkLevel,
  suggestedPagesPerFile,
  suggestedTargetMegabytes,
  type BookmarkLevel,
  type SplitMode,
} from './pageOutput';

export type Levels =
  { state: 'reading' } | { state: 'failed' } | { state: 'read'; levels: BookmarkLevel[] };

export interface SplitState {
  mode: SplitMode;
  pagesPerFile: number;
  megabytes: number;
  levels: Levels;
  level: number | null;
  busy: boolean;
}

export function startingSplit(doc: { pageCount: number; fileSize?: number }): SplitState {
  return {
    mode: 'boundaries',
    pagesPerFile: suggestedPagesPerFile(doc.pageCount),
    megabytes: suggestedTargetMegabytes(doc.fileSize ?? 0),
    levels: { state: 'reading' },
    level: null,
    busy: false,
  };
}

export type SplitAction =
  | { type: 'mode'; mode: SplitMode }
  | { type: 'pages-per-file'; count: number }
  | { type: 'megabytes'; megabytes: number }
  // The levels read propose the level to split at.
  | { type: 'levels-read'; levels: BookmarkLevel[] }
  | { type: 'levels-failed' }
  | { type: 'level'; level: number }
  | { type: 'busy'; on: boolean };

export function reduceSplit(state: SplitState, action: SplitAction): SplitState {
  switch (action.type) {
    case 'mode':
      return { ...state, mode: action.mode };
    case 'pages-per-file':
      return { ...state, pagesPerFile: action.count };
    case 'megabytes':
      return { ...state, megabytes: action.megabytes };
    case 'levels-read':
      return {
        ...state,
        levels: { state: 'read', levels: action.levels },
        level: suggestedBookmarkLevel(action.levels),
      };
    case 'levels-failed':
      return { ...state, levels: { state: 'failed' } };
    case 'level':
      return { ...state, level: action.level };
    case 'busy':
      return { ...state, busy: action.on };
  }
}
