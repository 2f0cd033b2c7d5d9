// What the workbench shows around the documents: the status message, the zoom, the page each tab
// stands at, the search highlights, which side parts are shown, which pane or dialog is open, and
// what the object panels put on the page view (another rendition of the document, the question
// where on a page to place something). One reducer, so that what one change closes or opens is
// said in one place.
import type { DocumentView } from '../../documents/documentView';
import type { SearchHit } from '../../documents/types';
import type { Zoom } from '../../view';
import type { PlacementRequest } from '../../view/placement';
import type { StatusMessage } from './statusMessage';
import {
  refusedStatus,
  stampedStatus,
  statusHoldsAt,
  type DocumentMoment,
  type OpenRefusal,
} from './statusMessage';

export interface WorkbenchState {
  status: StatusMessage | null;
  // Where the document shown stands now; none while no document is shown.
  moment: DocumentMoment | null;
  zoom: Zoom;
  // The 0-based page each tab stands at, by tab key.
  pages: Readonly<Record<string, number>>;
  highlights: SearchHit[];
  // The tab and revision the hits were found in: they are drawn only there.
  highlightsAt: HighlightsPlace | null;
  showThumbnails: boolean;
  showPanel: boolean;
  // Counts the requests to focus the search box.
  searchFocus: number;
  // Counts the requests to show find and replace (its find box takes the focus).
  replaceFocus: number;
  settingsOpen: boolean;
  wordOpen: boolean;
  watermarksOpen: boolean;
  agentOpen: boolean;
  shownView: DocumentView | null;
  placement: PlacementRequest | null;
}

export interface HighlightsPlace {
  tabKey: string;
  revisionId: string;
}

export const startingWorkbench: WorkbenchState = {
  status: null,
  moment: null,
  zoom: { mode: 'fit-width', scale: 1 },
  pages: {},
  highlights: [],
  highlightsAt: null,
  showThumbnails: true,
  showPanel: true,
  searchFocus: 0,
  replaceFocus: 0,
  settingsOpen: false,
  wordOpen: false,
  watermarksOpen: false,
  agentOpen: false,
  shownView: null,
  placement: null,
};

export type WorkbenchAction =
  | { type: 'status'; message: StatusMessage | null }
  // A file opened was refused: it is named with the others refused with it.
  | { type: 'open-refused'; refusal: OpenRefusal }
  // The document shown moved (another revision, another change pending) or another one is shown.
  | { type: 'moment'; moment: DocumentMoment | null }
  | { type: 'zoom'; zoom: Zoom }
  | { type: 'page'; tabKey: string; index: number }
  // Hits found in the tab and revision `at`; unsaid, in the document shown now.
  | { type: 'highlights'; hits: SearchHit[]; at?: HighlightsPlace }
  | { type: 'thumbnails-toggled' }
  | { type: 'panel-toggled' }
  // The search box is asked for: the side panel shows, and its search takes the focus.
  | { type: 'find' }
  | { type: 'replace' }
  | { type: 'settings'; open: boolean }
  | { type: 'word'; open: boolean }
  | { type: 'watermarks-toggled' }
  | { type: 'watermarks-closed' }
  // The agent pane takes the place of the watermark pane, or goes when it is the one shown.
  | { type: 'agent-toggled' }
  | { type: 'agent-closed' }
  | { type: 'view'; view: DocumentView | null }
  | { type: 'placement'; request: PlacementRequest | null }
  // What a panel put on the page view belongs to the document it was made for.
  | { type: 'document-left' };

export function reduceWorkbench(state: WorkbenchState, action: WorkbenchAction): WorkbenchState {
  switch (action.type) {
    case 'status':
      return { ...state, status: stampedStatus(action.message, state.moment) };
    case 'open-refused':
      return {
        ...state,
        status: stampedStatus(refusedStatus(state.status, action.refusal), state.moment),
      };
    case 'moment': {
      const { status } = state;
      const holds = status === null || statusHoldsAt(status, action.moment);
      return { ...state, moment: action.moment, status: holds ? status : null };
    }
    case 'zoom':
      return { ...state, zoom: action.zoom };
    case 'page':
      return { ...state, pages: { ...state.pages, [action.tabKey]: Math.max(0, action.index) } };
    case 'highlights':
      // Taking down hits when none are up draws nothing new: every search starts so, and would
      // otherwise render the whole workspace for nothing while its first calls go out.
      if (action.hits.length === 0 && state.highlights.length === 0) return state;
      return { ...state, highlights: action.hits, highlightsAt: action.at ?? state.moment };
    case 'thumbnails-toggled':
      return { ...state, showThumbnails: !state.showThumbnails };
    case 'panel-toggled':
      return { ...state, showPanel: !state.showPanel };
    case 'find':
      return { ...state, showPanel: true, searchFocus: state.searchFocus + 1 };
    case 'replace':
      return { ...state, showPanel: true, replaceFocus: state.replaceFocus + 1 };
    case 'settings':
      return { ...state, settingsOpen: action.open };
    case 'word':
      return { ...state, wordOpen: action.open };
    case 'watermarks-toggled':
      return { ...state, watermarksOpen: !state.watermarksOpen };
    case 'watermarks-closed':
      return { ...state, watermarksOpen: false };
    case 'agent-toggled':
      return {
        ...state,
        watermarksOpen: false,
        agentOpen: !(state.agentOpen && !state.watermarksOpen),
      };
    case 'agent-closed':
      return { ...state, agentOpen: false };
    case 'view':
      return { ...state, shownView: action.view };
    case 'placement':
      return { ...state, placement: action.request };
    case 'document-left':
      return { ...state, shownView: null, placement: null };
  }
}

const NO_HITS: SearchHit[] = [];

// The hits to draw on the pages shown: those found on the revision shown, and only while no
// candidate stands in its place. Hits are found on the committed document; on another revision,
// or on a candidate (a page rotated or deleted), they would stand where the text no longer is.
export function shownHighlights(state: WorkbenchState): SearchHit[] {
  const { highlightsAt: at, moment } = state;
  const same =
    moment?.previewId === null &&
    at?.tabKey === moment.tabKey &&
    at.revisionId === moment.revisionId;
  return same ? state.highlights : NO_HITS;
}
