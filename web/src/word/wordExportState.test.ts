import { describe, expect, it } from 'vitest';
import { anySaving, reduceWordExport, startingWordExport } from './wordExportState';

describe('the Word dialog', () => {
  it('chooses all pages where they fit in one conversion, else the page shown', () => {
    expect(startingWordExport(100).choice.pages).toBe('all');
    expect(startingWordExport(101).choice.pages).toBe('current');
  });

  it('follows each file saving, forgets one given back, and all of them on a new start', () => {
    let state = startingWordExport(3);
    state = reduceWordExport(state, { type: 'file', fileId: 'a', file: { state: 'saving' } });
    state = reduceWordExport(state, { type: 'file', fileId: 'b', file: { state: 'saving' } });
    expect(anySaving(state)).toBe(true);
    const saved = { state: 'saved', size: 10, recorded: true } as const;
    state = reduceWordExport(state, { type: 'file', fileId: 'a', file: saved });
    state = reduceWordExport(state, { type: 'file', fileId: 'b', file: null });
    expect(state.files).toEqual({ a: saved });
    expect(anySaving(state)).toBe(false);
    expect(reduceWordExport(state, { type: 'started' }).files).toEqual({});
  });
});
