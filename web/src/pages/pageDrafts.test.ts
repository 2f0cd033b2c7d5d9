import { describe, expect, it } from 'vitest';
import { createDraftStore } from '../drafts/draftStore';
import { MemoryStorage } from '../drafts/memoryStorage';
import { pageDraft, pageDraftCandidate } from './pageDrafts';
import {
  deleteRequest,
  insertBlankRequest,
  reorderRequest,
  rotateRequest,
  type PageMutation,
} from './pageEdits';

describe('page drafts', () => {
  it.each<[string, PageMutation | null]>([
    ['a new order', reorderRequest([2, 1, 3])],
    ['a rotation', rotateRequest([0, 2])],
    ['a deletion', deleteRequest([1], 3)],
    ['a blank page', insertBlankRequest([], 4)],
  ])('makes the candidate of %s again as the panel asked for it', (_name, mutation) => {
    if (!mutation) throw new Error('no edit');
    const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
    store.save('doc', 'rev', pageDraft(mutation, 2, 1));
    const [kept] = store.list('doc', 'rev');
    expect(kept?.kind).toBe('page');
    if (kept?.kind !== 'page') return;
    expect(pageDraftCandidate(kept, 's1')).toEqual({
      preview: { command: 'editor_page_preview', args: { sessionId: 's1', request: mutation } },
      commit: 'editor_page_commit',
      kind: 'pages',
    });
    expect(kept.label).not.toBe('');
  });
});
