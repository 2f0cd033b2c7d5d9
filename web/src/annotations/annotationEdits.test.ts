import { describe, expect, it } from 'vitest';
import { createPatch, NOTE_ICONS } from './annotationEdits';

describe('annotation patches', () => {
  it('offers the seven note icons, "Note" first', () => {
    expect(NOTE_ICONS.map(([name]) => name)).toEqual([
      'Note',
      'Comment',
      'Help',
      'Key',
      'Paragraph',
      'NewParagraph',
      'Insert',
    ]);
  });

  it('gives a new note the icon chosen, "Note" unless another, and other kinds none', () => {
    const rect = [10, 10, 34, 34] as const;
    expect(createPatch('Text', [...rect], '看这里', 'c1', 'Help')).toMatchObject({
      subtype: 'Text',
      icon: 'Help',
    });
    expect(createPatch('Text', [...rect], '', 'c2').icon).toBe('Note');
    expect(createPatch('Square', [...rect], '', 'c3', 'Key')).not.toHaveProperty('icon');
  });
});
