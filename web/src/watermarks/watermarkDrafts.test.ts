import { describe, expect, it } from 'vitest';
import type { OpenDocument } from '../documents/types';
import type { Draft } from '../drafts/draftKinds';
import { createDraftStore } from '../drafts/draftStore';
import { MemoryStorage } from '../drafts/memoryStorage';
import { watermarkDraft, watermarkDraftCandidate } from './watermarkDrafts';
import {
  additionPreviewArgs,
  imageStyle,
  startingStyle,
  type WatermarkPage,
} from './watermarkStyle';

const pages: WatermarkPage[] = [1, 2, 3, 4].map((page) => ({
  pageId: `page-${page}`,
  page,
  width: 595,
  height: 842,
}));

const doc = { key: 'file:/w.pdf', sessionId: 's1', revisionId: 'r1' } as OpenDocument;

function keptAgain(draft: Draft) {
  const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
  store.save(doc.key, 'r1', draft);
  const [kept] = store.list(doc.key, 'r1');
  if (kept?.kind !== 'watermark') throw new Error('not a watermark draft');
  return kept;
}

describe('watermark drafts', () => {
  it('adds the same watermark to the pages the settings chose, in a new preview group', () => {
    const style = { ...startingStyle(), text: '机密', opacity: 0.4 };
    const kept = keptAgain(watermarkDraft(style, 'typed', '2-3', 0, null, 1));
    expect(kept.label).toBe('添加水印“机密”');
    expect(watermarkDraftCandidate(kept, doc, pages, 'g2')).toEqual({
      preview: {
        command: 'editor_text_preview',
        args: additionPreviewArgs('s1', 'r1', 'g2', ['page-2', 'page-3'], style),
      },
      commit: 'editor_text_commit',
      kind: 'watermark',
      abandon: {
        command: 'editor_watermark_addition',
        args: {
          sessionId: 's1',
          request: { action: 'cancel', expectedRevision: 'r1', groupId: 'g2' },
        },
      },
    });
  });

  it("takes the draft's page for the current one", () => {
    const kept = keptAgain(watermarkDraft(startingStyle(), 'current', '', 2, null, 1));
    const made = watermarkDraftCandidate(kept, doc, pages, 'g');
    expect('preview' in made && made.preview.args).toMatchObject({
      request: { operations: [{ pageIds: ['page-3'] }] },
    });
  });

  it('names the image of an image watermark', () => {
    const asset = `image-local-${'c'.repeat(64)}`;
    const style = imageStyle(startingStyle(), asset, 595);
    const kept = keptAgain(watermarkDraft(style, 'all', '', 0, 'seal.png', 1));
    expect(kept.images).toEqual([{ assetId: asset, name: 'seal.png' }]);
    expect(kept.label).toBe('添加图片水印“seal.png”');
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['a style that does not read', { kind: 'text' }, 'typed'],
    ['no text', { ...startingStyle(), text: ' ' }, 'all'],
    [
      'pages the document no longer has',
      startingStyle() as unknown as Record<string, unknown>,
      'typed',
    ],
  ])('says why it cannot make a draft with %s', (_name, style, choice) => {
    const draft = watermarkDraft(startingStyle(), 'all', '7', 0, null, 1);
    const kept = keptAgain({ ...draft, style, pageChoice: choice as 'all' | 'typed' });
    expect(watermarkDraftCandidate(kept, doc, pages, 'g')).toHaveProperty('problem');
  });
});
