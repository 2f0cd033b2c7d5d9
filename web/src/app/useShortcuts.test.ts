import { describe, expect, it } from 'vitest';
import { shortcutOf } from './useShortcuts';

function shortcutTestKey(key: string, mods = 'ctrl') {
  return {
    key,
    ctrlKey: mods.includes('ctrl'),
    metaKey: false,
    shiftKey: mods.includes('shift'),
    altKey: mods.includes('alt'),
  };
}

describe('shortcutOf', () => {
  it.each([
    ['o', 'ctrl', false, 'open'],
    ['s', 'ctrl', false, 'save'],
    ['S', 'ctrl shift', false, 'saveAs'],
    ['z', 'ctrl', false, 'undo'],
    ['Z', 'ctrl shift', false, 'redo'],
    ['y', 'ctrl', false, 'redo'],
    ['z', 'ctrl', true, null],
    ['y', 'ctrl', true, null],
    ['s', 'ctrl', true, 'save'],
    ['z', '', false, null],
    ['s', 'ctrl alt', false, null],
  ])('%s with %s (in a text field: %s) is %s', (key, mods, inField, expected) => {
    expect(shortcutOf(shortcutTestKey(key, mods), inField)).toBe(expected);
  });
});
