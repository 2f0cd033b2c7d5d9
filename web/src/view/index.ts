// The page view's public face: the pages, the thumbnails, the toolbar controls and their types.
export { PageView } from './PageView';
export type { PageViewProps } from './PageView';
export { Thumbnails } from './Thumbnails';
export type { ThumbnailsProps } from './Thumbnails';
export { ViewControls } from './ViewControls';
export type { ViewControlsProps } from './ViewControls';
export type { TextUnit, TextUnitBox, PageModel } from './pageModel';
export type { Zoom, ZoomMode } from './zoom';
export { MIN_SCALE, MAX_SCALE } from './zoom';
