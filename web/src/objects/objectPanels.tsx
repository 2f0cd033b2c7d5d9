// The side panels of the document's objects beside the text tools: layers, annotations and
// stamps, images and icons, and the font library. The side panel shows them after its own.
import type { ComponentType } from 'react';
import { FontsPanel } from '../fonts/FontsPanel';
import { LayersPanel } from '../layers/LayersPanel';
import type { WorkbenchPanelProps } from './workbenchPanelProps';

export interface ObjectPanel {
  name: string;
  label: string;
  Panel: ComponentType<WorkbenchPanelProps>;
}

export const OBJECT_PANELS: readonly ObjectPanel[] = [
  { name: 'layers', label: '图层', Panel: LayersPanel },
  { name: 'fonts', label: '字体', Panel: FontsPanel },
];
