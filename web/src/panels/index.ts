// The side panels the workspace places beside the page view.
export { SourcesPanel, type SourcesPanelProps } from './SourcesPanel';
export { UnknownCharsPanel, type UnknownCharsPanelProps } from './UnknownCharsPanel';
export { SearchPanel } from './SearchPanel';
export { PropertiesPanel, type PropertiesPanelProps } from './PropertiesPanel';
export type { PanelProps, PagePanelProps } from './panelProps';
export type { SourceRef } from './unknownChars';
