// The workbench's keys. History keys are left to a text field that has the focus, where they
// undo typing; while a dialog is open, the dialog has the keyboard.
import { useEffect, useRef } from 'react';

export interface ShortcutActions {
  open: () => void;
  createBlank: () => void;
  save: () => void;
  saveAs: () => void;
  undo: () => void;
  redo: () => void;
  find: () => void;
  replace: () => void;
  closeTab: () => void;
  nextTab: () => void;
  previousTab: () => void;
  toggleThumbnails: () => void;
  togglePanel: () => void;
  settings: () => void;
  exportWord: () => void;
  watermarks: () => void;
}

export type Shortcut = keyof ShortcutActions;

// The keys as the toolbar's tooltips name them.
export const SHORTCUT_KEYS: Readonly<Record<Shortcut, string>> = {
  open: 'Ctrl+O',
  createBlank: 'Ctrl+N',
  save: 'Ctrl+S',
  saveAs: 'Ctrl+Shift+S',
  undo: 'Ctrl+Z',
  redo: 'Ctrl+Y',
  find: 'Ctrl+F',
  replace: 'Ctrl+H',
  closeTab: 'Ctrl+W',
  nextTab: 'Ctrl+Tab',
  previousTab: 'Ctrl+Shift+Tab',
  toggleThumbnails: 'F4',
  togglePanel: 'Shift+F4',
  settings: 'Ctrl+,',
  exportWord: 'Ctrl+E',
  watermarks: 'Ctrl+M',
};

export interface KeyPress {
  key: string;
  // The physical key: with Shift, the Tab key reaches the page of some toolkits as an
  // "Unidentified" key (its keysym ISO_Left_Tab has no name there), but still as the code "Tab".
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function shortcutOf(event: KeyPress, inTextField: boolean): Shortcut | null {
  if (event.altKey) return null;
  const ctrl = event.ctrlKey || event.metaKey;
  if (event.key === 'F4' && !ctrl) return event.shiftKey ? 'togglePanel' : 'toggleThumbnails';
  if (!ctrl) return null;
  if (event.key === 'Tab' || event.code === 'Tab')
    return event.shiftKey ? 'previousTab' : 'nextTab';
  const key = event.key.toLowerCase();
  if (key === 's') return event.shiftKey ? 'saveAs' : 'save';
  if (event.shiftKey && key !== 'z') return null;
  if (key === 'o') return 'open';
  if (key === 'n') return 'createBlank';
  if (key === 'f') return 'find';
  if (key === 'h') return 'replace';
  if (key === 'w') return 'closeTab';
  if (key === ',') return 'settings';
  if (key === 'e') return 'exportWord';
  if (key === 'm') return 'watermarks';
  if (inTextField) return null;
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y') return 'redo';
  return null;
}

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

export function isDialogOpen(): boolean {
  return document.querySelector('[role="dialog"][aria-modal="true"]') !== null;
}

export function useShortcuts(actions: ShortcutActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isDialogOpen()) return;
      const shortcut = shortcutOf(event, isTextField(event.target));
      if (!shortcut) return;
      event.preventDefault();
      latest.current[shortcut]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
