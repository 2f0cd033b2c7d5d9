import { describe, expect, it } from 'vitest';
import { readLayerState, resetRequest, switchRequest, viewDiffers, viewStates } from './layerState';

const reply = {
  revision: 'revision-1-1',
  viewRevision: 'session-1-view-2',
  configId: 'config-default',
  complete: true,
  reasons: [],
  page: 0,
  canModify: true,
  groups: [
    {
      layerId: 'layer-1',
      name: 'Base',
      state: true,
      defaultState: true,
      locked: false,
      memberCount: 1,
    },
    {
      layerId: 'layer-2',
      name: 'Notes',
      state: true,
      defaultState: false,
      locked: false,
      toggleable: true,
      memberCount: 1,
    },
    {
      layerId: 'layer-3',
      name: 'Locked',
      state: null,
      defaultState: true,
      locked: true,
      memberCount: 0,
    },
  ],
  configurations: [{ configId: 'config-default', name: 'Default', default: true }],
  members: [],
  visibility: {},
};

describe('the layer state', () => {
  it('reads the groups with their states, unknown ones as null', () => {
    const state = readLayerState(reply);
    expect(state?.groups.map((g) => [g.layerId, g.shown, g.toggleable])).toEqual([
      ['layer-1', true, true],
      ['layer-2', true, true],
      ['layer-3', null, false],
    ]);
    expect(state?.defaultConfigId).toBe('config-default');
    expect(readLayerState({ ...reply, viewRevision: 7 })).toBeUndefined();
  });

  it('tells a view that differs from the defaults, with the states to keep', () => {
    const state = readLayerState(reply);
    if (!state) throw new Error('no state');
    expect(viewDiffers(state)).toBe(true);
    expect(viewStates(state)).toEqual({ 'layer-1': true, 'layer-2': true });
    const asDefault = {
      ...state,
      groups: state.groups.map((g) => ({ ...g, shown: g.shownByDefault })),
    };
    expect(viewDiffers(asDefault)).toBe(false);
  });

  it('names the revision and view a switch or a reset is based on', () => {
    const state = readLayerState(reply);
    if (!state) throw new Error('no state');
    expect(switchRequest(state, 'layer-2', false)).toEqual({
      expectedRevision: 'revision-1-1',
      expectedViewRevision: 'session-1-view-2',
      page: 0,
      states: { 'layer-2': false },
    });
    expect(resetRequest(state, 'revision-1-2')).toMatchObject({
      expectedRevision: 'revision-1-2',
      configId: 'config-default',
      reset: true,
    });
  });
});
