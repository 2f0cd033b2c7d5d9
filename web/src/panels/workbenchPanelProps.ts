// What the layer, annotation, object and font panels are given besides a side panel's own: the
// font library, a way to draw the page from another rendition of the document (a layer view,
// the document with annotations hidden), and a way to ask the user for a place on a page.
import type { FontAsset } from '../documents/fontAssets';
import type { PagePanelProps } from './panelProps';
import type { DocumentView } from '../documents/documentView';
import type { PlacementRequest } from '../view/placement';

export interface WorkbenchPanelProps extends PagePanelProps {
  fonts: FontAsset[];
  // The catalogue changed (an import or a deletion): it is read again.
  onFontsChanged: () => void;
  // Shows the page view from `view` in place of the document, or from the document again.
  onView: (view: DocumentView | null) => void;
  // Asks the user to point at a place on a page, or takes the question back.
  onPlace: (request: PlacementRequest | null) => void;
}

// What a panel gets beyond a side panel's own props.
export type WorkbenchExtras = Omit<WorkbenchPanelProps, keyof PagePanelProps>;
