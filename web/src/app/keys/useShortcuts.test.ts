import { describe, expect, it } from 'vitest';
import { shortcutOf } from './useShortcuts';

function shortcutTestKey(key: string, mods = 'ctrl', code?: string) {
  return {
    key,
    code,
    ctrlKey: mods.includes('ctrl'),
    metaKey: false,
    shiftKey: mods.includes('shift'),
    altKey: mods.includes('alt'),
  };
}

describe('shortcutOf', () => {
  it.each([
    ['o', 'ctrl', false, 'open'],
    ['n', 'ctrl', false, 'createBlank'],
    ['s', 'ctrl', false, 'save'],
    ['S', 'ctrl shift', false, 'saveAs'],
    ['z', 'ctrl', false, 'undo'],
    ['Z', 'ctrl shift', false, 'redo'],
    ['y', 'ctrl', false, 'redo'],
    ['f', 'ctrl', false, 'find'],
    ['h', 'ctrl', false, 'replace'],
    ['w', 'ctrl', false, 'closeTab'],
    ['Tab', 'ctrl', false, 'nextTab'],
    ['Tab', 'ctrl shift', false, 'previousTab'],
    [',', 'ctrl', false, 'settings'],
    ['e', 'ctrl', false, 'exportWord'],
    ['m', 'ctrl', false, 'watermarks'],
    ['F4', '', false, 'toggleThumbnails'],
    ['F4', 'shift', false, 'togglePanel'],
    // In a text field its own history keys undo typing; the others still apply.
    ['z', 'ctrl', true, null],
    ['y', 'ctrl', true, null],
    ['s', 'ctrl', true, 'save'],
    ['f', 'ctrl', true, 'find'],
    ['h', 'ctrl', true, 'replace'],
    ['Tab', 'ctrl', true, 'nextTab'],
    // Not shortcuts.
    ['z', '', false, null],
    ['Tab', '', false, null],
    ['F4', 'ctrl', false, null],
    ['s', 'ctrl alt', false, null],
    ['W', 'ctrl shift', false, null],
  ])('%s with %s (in a text field: %s) is %s', (key, mods, inField, expected) => {
    expect(shortcutOf(shortcutTestKey(key, mods), inField)).toBe(expected);
  });

  it('knows Shift+Tab by its physical key where the toolkit gives it no name', () => {
    expect(shortcutOf(shortcutTestKey('Unidentified', 'ctrl shift', 'Tab'), false)).toBe(
      'previousTab',
    );
    expect(shortcutOf(shortcutTestKey('Unidentified', 'ctrl shift', 'KeyQ'), false)).toBeNull();
  });
});
