// The side panels of the document's objects beside the text tools: layers, annotations and
// stamps, images and icons, and the font library. The side panel shows them after its own.
import type { ComponentType } from 'react';
import { AnnotationsPanel } from '../annotations/AnnotationsPanel';
import { FontsPanel } from '../fonts/FontsPanel';
import { LayersPanel } from '../layers/LayersPanel';
import { ObjectsPanel } from '../objects/ObjectsPanel';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';

export interface ObjectPanel {
  name: string;
  label: string;
  Panel: ComponentType<WorkbenchPanelProps>;
}

export const OBJECT_PANELS: readonly ObjectPanel[] = [
  { name: 'layers', label: '图层', Panel: LayersPanel },
  { name: 'annotations', label: '注释', Panel: AnnotationsPanel },
  { name: 'objects', label: '对象', Panel: ObjectsPanel },
  { name: 'fonts', label: '字体', Panel: FontsPanel },
];
