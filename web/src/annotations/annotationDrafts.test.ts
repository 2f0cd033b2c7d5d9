import { describe, expect, it } from 'vitest';
import type { OpenDocument } from '../documents/types';
import { createDraftStore } from '../drafts/draftStore';
import { MemoryStorage } from '../drafts/memoryStorage';
import { annotationDraft, annotationDraftCandidate } from './annotationDrafts';
import {
  annotationOperation,
  createPatch,
  deletePatch,
  stampPatch,
  type StampTemplate,
} from './annotationEdits';

const doc: OpenDocument = {
  key: 'file:/a.pdf',
  sessionId: 's1',
  revisionId: 'r1',
  fileName: 'a.pdf',
  path: '/a.pdf',
  savesInPlace: false,
  pageCount: 3,
  canUndo: false,
  canRedo: false,
  dirty: false,
};

const template: StampTemplate = {
  id: 'stamp-1',
  version: '2',
  name: '公司印章',
  builtin: false,
  style: { image_asset_id: `image-local-${'e'.repeat(64)}`, stamp_shape: 'rectangle' },
  unavailable: false,
};

function keptAgain(draft: ReturnType<typeof annotationDraft>, revision = 'r1') {
  const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
  store.save(doc.key, revision, draft);
  const [kept] = store.list(doc.key, revision);
  if (kept?.kind !== 'annotation' && kept?.kind !== 'stamp') throw new Error('not kept');
  return kept;
}

describe('annotation drafts', () => {
  it("keeps a new annotation under its client id and makes it again on the draft's revision", () => {
    const patch = createPatch('Square', [10, 10, 130, 90], '请核对', 'annotation-draft-x');
    const operation = annotationOperation('r1', 1, patch);
    const kept = keptAgain(annotationDraft(operation, '在第 2 页添加矩形', 5));
    expect(kept).toMatchObject({ kind: 'annotation', pageIndex: 1, images: [] });
    expect(kept.annotation).toEqual({ id: 'annotation-draft-x', operation });
    expect(annotationDraftCandidate(kept, doc)).toEqual({
      preview: {
        command: 'editor_text_preview',
        args: { sessionId: 's1', request: { operations: [operation] } },
      },
      commit: 'editor_text_commit',
      kind: 'annotation',
    });
  });

  it('gives an edit of an existing annotation an id of its own', () => {
    const kept = keptAgain(
      annotationDraft(annotationOperation('r1', 0, deletePatch([], 'a7')), '删除', 5),
    );
    expect(kept.annotation.id).toMatch(/^annotation-draft-/);
  });

  it('names the image of an image stamp, by the stamp', () => {
    const operation = annotationOperation('r1', 0, stampPatch(template, [0, 0, 140, 56], 'c1'));
    const kept = keptAgain(annotationDraft(operation, '盖章', 5, template.name));
    expect(kept.kind).toBe('stamp');
    expect(kept.images).toEqual([{ assetId: template.style.image_asset_id, name: '公司印章' }]);
  });

  it('does not make a draft of another revision again', () => {
    const operation = annotationOperation('r0', 0, deletePatch([], 'a7'));
    const kept = keptAgain(annotationDraft(operation, '删除', 5), 'r0');
    expect(annotationDraftCandidate(kept, doc)).toHaveProperty('problem');
  });
});
