import { describe, expect, it } from 'vitest';
import type { OpenDocument } from '../documents/types';
import { createDraftStore } from '../drafts/draftStore';
import { MemoryStorage } from '../drafts/memoryStorage';
import { layerDraft, layerDraftCandidate } from './layerDrafts';
import type { LayerState } from './layerState';

const group = (layerId: string, shown: boolean | null, toggleable = true) => ({
  layerId,
  name: layerId,
  shown,
  shownByDefault: false,
  locked: !toggleable,
  toggleable,
  memberCount: 1,
});

const state: LayerState = {
  revision: 'r1',
  viewRevision: 'v3',
  page: 1,
  groups: [group('layer-1', true), group('layer-2', false), group('locked', true, false)],
  members: [],
  defaultConfigId: 'cfg-default',
};

const doc = { key: 'file:/l.pdf', sessionId: 's1', revisionId: 'r1' } as OpenDocument;

describe('layer drafts', () => {
  it('makes the display the panel was about to save as the default again', () => {
    const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
    store.save(doc.key, 'r1', layerDraft(state, 1));
    const [kept] = store.list(doc.key, 'r1');
    if (kept?.kind !== 'layer') throw new Error('not a layer draft');
    expect(kept.pageIndex).toBe(1);
    expect(layerDraftCandidate(kept, doc)).toEqual({
      preview: {
        command: 'editor_optional_content_preview',
        args: {
          sessionId: 's1',
          request: {
            expectedRevision: 'r1',
            action: 'set_default',
            configId: 'cfg-default',
            // Only the layers the user can switch, as the panel sends them.
            states: { 'layer-1': true, 'layer-2': false },
          },
        },
      },
      commit: 'editor_text_commit',
      kind: 'layer',
    });
  });
});
