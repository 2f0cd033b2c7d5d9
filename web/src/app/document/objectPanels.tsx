// The side panels of the document's objects beside the text tools: layers, annotations and
// stamps, images and icons, and the font library. The side panel shows them after its own.
// Each is loaded the first time its tab is chosen.
import type { ComponentType } from 'react';
import type { WorkbenchPanelProps } from '../../panels/workbenchPanelProps';
import { lazyScreen } from '../../shared/lazyScreen';

export interface ObjectPanel {
  name: string;
  label: string;
  Panel: ComponentType<WorkbenchPanelProps>;
}

export const OBJECT_PANELS: readonly ObjectPanel[] = [
  {
    name: 'layers',
    label: '图层',
    Panel: lazyScreen('图层', () => import('../../layers/LayersPanel').then((m) => m.LayersPanel)),
  },
  {
    name: 'annotations',
    label: '注释',
    Panel: lazyScreen('注释', () =>
      import('../../annotations/AnnotationsPanel').then((m) => m.AnnotationsPanel),
    ),
  },
  {
    name: 'objects',
    label: '对象',
    Panel: lazyScreen('对象', () =>
      import('../../objects/ObjectsPanel').then((m) => m.ObjectsPanel),
    ),
  },
  {
    name: 'fonts',
    label: '字体',
    Panel: lazyScreen('字体', () => import('../../fonts/FontsPanel').then((m) => m.FontsPanel)),
  },
];
