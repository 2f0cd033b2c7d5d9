// The workbench's keys: each shortcut and what it does where it applies (most need a document
// shown; the Word export also waits for a save or an edit under way).
import type { Dispatch } from 'react';
import type { OpenDocument } from '../../documents/types';
import type { useTextEditing } from '../editing/useTextEditing';
import { useShortcuts } from '../keys/useShortcuts';
import type { useDocumentOpen } from '../opening/useDocumentOpen';
import type { useClosing } from '../saving/useClosing';
import type { WorkbenchAction } from '../shown/workbenchState';
import { neighbourTab, type Tab, type TabAction, type Workspace } from '../tabs/tabs';

interface KeyTargets {
  workspace: Workspace;
  dispatch: Dispatch<TabAction>;
  show: Dispatch<WorkbenchAction>;
  doc: OpenDocument | null;
  tab: Tab | null;
  busy: boolean;
  save: (asNewFile: boolean) => void;
  opening: ReturnType<typeof useDocumentOpen>;
  text: ReturnType<typeof useTextEditing>;
  closing: ReturnType<typeof useClosing>;
}

export function useWorkbenchKeys(targets: KeyTargets) {
  const { workspace, dispatch, show, doc, tab, busy, save, opening, text, closing } = targets;
  const selectNeighbour = (step: number) => {
    const key = neighbourTab(workspace, step);
    if (key) dispatch({ type: 'select', key });
  };
  useShortcuts({
    open: opening.pick,
    createBlank: () => void opening.createBlank(),
    save: () => save(false),
    saveAs: () => save(true),
    undo: () => void text.undo(),
    redo: () => void text.redo(),
    find: () => {
      if (doc) show({ type: 'find' });
    },
    replace: () => {
      if (doc) show({ type: 'replace' });
    },
    closeTab: () => {
      if (tab) closing.requestClose(tab);
    },
    nextTab: () => selectNeighbour(1),
    previousTab: () => selectNeighbour(-1),
    toggleThumbnails: () => {
      if (doc) show({ type: 'thumbnails-toggled' });
    },
    togglePanel: () => {
      if (doc) show({ type: 'panel-toggled' });
    },
    settings: () => show({ type: 'settings', open: true }),
    exportWord: () => {
      if (doc && !busy) show({ type: 'word', open: true });
    },
    watermarks: () => {
      if (doc) show({ type: 'watermarks-toggled' });
    },
  });
}
