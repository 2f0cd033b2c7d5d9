// What adding a watermark holds between its steps: the document's pages and the stored templates
// as the engine answered them, the settings and the pages chosen, the template chosen and the name
// to save one under, the picture imported, and the preview made. Any change of the settings or of
// the pages voids the preview, which no longer shows what would be added.
import type { DraftPlace } from '../drafts/draftMirror';
import type { WatermarkTemplate } from './watermarkAddition';
import {
  imageStyle,
  startingStyle,
  type WatermarkPage,
  type WatermarkPageChoice,
  type WatermarkStyle,
} from './watermarkStyle';

// A preview made, with the warnings the engine gave on it and where its draft is kept.
export interface PendingAddition {
  previewId: string;
  warnings: string[];
  draft: DraftPlace;
}

export interface AdditionState {
  // The document's pages; null while they are being read.
  pages: WatermarkPage[] | null;
  templates: WatermarkTemplate[];
  style: WatermarkStyle;
  pageChoice: WatermarkPageChoice;
  typed: string;
  template: WatermarkTemplate | null;
  templateName: string;
  // The chosen image's file name, when one was chosen in these settings.
  imageName: string | null;
  imageBusy: boolean;
  pending: PendingAddition | null;
}

export function startingAddition(): AdditionState {
  return {
    pages: null,
    templates: [],
    style: startingStyle(),
    pageChoice: 'all',
    typed: '',
    template: null,
    templateName: '',
    imageName: null,
    imageBusy: false,
    pending: null,
  };
}

export type AdditionAction =
  | { type: 'pages-read'; pages: WatermarkPage[] | null }
  | { type: 'templates-read'; templates: WatermarkTemplate[] }
  | { type: 'style-changed'; change: Partial<WatermarkStyle> }
  | { type: 'pages-chosen'; choice: WatermarkPageChoice; typed: string }
  | { type: 'image-busy'; on: boolean }
  | { type: 'image-imported'; assetId: string; pageWidth: number | null; name: string }
  | { type: 'template-chosen'; template: WatermarkTemplate | null }
  | { type: 'template-named'; name: string }
  | { type: 'template-deleted' }
  | { type: 'previewed'; pending: PendingAddition }
  | { type: 'preview-dropped' };

export function reduceAddition(state: AdditionState, action: AdditionAction): AdditionState {
  switch (action.type) {
    case 'pages-read':
      return { ...state, pages: action.pages };
    case 'templates-read':
      return { ...state, templates: action.templates };
    case 'style-changed':
      return { ...state, style: { ...state.style, ...action.change }, pending: null };
    case 'pages-chosen':
      return { ...state, pageChoice: action.choice, typed: action.typed, pending: null };
    case 'image-busy':
      return { ...state, imageBusy: action.on };
    case 'image-imported':
      return {
        ...state,
        style: imageStyle(state.style, action.assetId, action.pageWidth),
        imageName: action.name,
        pending: null,
      };
    case 'template-chosen': {
      // A template replaces the settings, and its name is proposed for saving them again.
      const found = action.template;
      if (!found) return { ...state, template: null };
      return {
        ...state,
        template: found,
        style: found.style,
        templateName: found.name,
        imageName: null,
        pending: null,
      };
    }
    case 'template-named':
      return { ...state, templateName: action.name };
    case 'template-deleted':
      return { ...state, template: null };
    case 'previewed':
      return { ...state, pending: action.pending };
    case 'preview-dropped':
      return { ...state, pending: null };
  }
}
