import { describe, expect, it } from 'vitest';
import type { Draft } from '../drafts/draftKinds';
import { createDraftStore } from '../drafts/draftStore';
import { MemoryStorage } from '../drafts/memoryStorage';
import { iconDraft, imageDeleteDraft, imageDraft, objectDraftCandidate } from './objectDrafts';
import { iconOperation, imageOperation } from './pageObjects';

const asset = `image-local-${'0123456789abcdef'.repeat(4)}`;

// The draft as it reads back from storage.
function keptAgain(draft: Draft): Draft | undefined {
  const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
  store.save('doc', 'rev', draft);
  return store.list('doc', 'rev')[0];
}

describe('object drafts', () => {
  it('makes a placed icon again as the panel previewed it', () => {
    const kept = keptAgain(iconDraft(1, [10, 20, 58, 68], 'mdi:star', '#2f6fed', '放置图标', 1));
    if (kept?.kind !== 'object') throw new Error('not an object draft');
    expect(objectDraftCandidate(kept, 's1')).toEqual({
      preview: {
        command: 'editor_text_preview',
        args: {
          sessionId: 's1',
          request: {
            // Sent as the one object the batch adds to its page.
            operations: [
              { ...iconOperation(1, [10, 20, 58, 68], 'mdi:star', '#2f6fed'), stackingOrder: 0 },
            ],
          },
        },
      },
      commit: 'editor_text_commit',
      kind: 'object',
    });
  });

  it('makes a placed library image again, naming the image it needs', () => {
    const image = { assetId: asset, name: 'logo.png' };
    const kept = keptAgain(imageDraft(0, [0, 0, 80, 40], image, '放置图片', 1));
    if (kept?.kind !== 'image') throw new Error('not an image draft');
    expect(kept.images).toEqual([image]);
    expect(objectDraftCandidate(kept, 's1').preview.args).toEqual({
      sessionId: 's1',
      request: { operations: [{ ...imageOperation(0, [0, 0, 80, 40], asset), stackingOrder: 0 }] },
    });
  });

  it('makes the deletion of an image of the page again', () => {
    const kept = keptAgain(imageDeleteDraft(2, 'img-7', '删除本页的图片 1', 1));
    if (kept?.kind !== 'object') throw new Error('not an object draft');
    expect(objectDraftCandidate(kept, 's1').preview).toEqual({
      command: 'editor_delete_preview',
      args: { sessionId: 's1', request: { elementId: 'img-7' } },
    });
  });
});
