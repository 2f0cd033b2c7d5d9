import { describe, expect, it } from 'vitest';
import { reduceAddition, startingAddition, type AdditionAction } from './additionState';
import { startingStyle } from './watermarkStyle';

const pending = {
  previewId: 'preview-1',
  warnings: [],
  draft: { docKey: 'a.pdf', revisionId: 'revision-1', draftId: 'watermark' },
};

function previewed(...actions: AdditionAction[]) {
  return [{ type: 'previewed', pending } as AdditionAction, ...actions].reduce(
    reduceAddition,
    startingAddition(),
  );
}

describe('adding a watermark', () => {
  it('voids the preview when what it shows changes, and keeps it otherwise', () => {
    for (const change of [
      { type: 'style-changed', change: { opacity: 0.5 } },
      { type: 'pages-chosen', choice: 'odd', typed: '' },
      { type: 'image-imported', assetId: 'image-1', pageWidth: 595, name: 'logo.png' },
    ] as AdditionAction[])
      expect(previewed(change).pending).toBeNull();
    expect(previewed({ type: 'template-named', name: '草稿' }).pending).toBe(pending);
    expect(previewed({ type: 'image-busy', on: true }).pending).toBe(pending);
  });

  it('takes a template in place of the settings, its name proposed, and no picture named', () => {
    const style = { ...startingStyle(), text: '机密' };
    const template = { id: 't1', version: '1', name: '机密', style };
    const state = previewed(
      { type: 'image-imported', assetId: 'image-1', pageWidth: null, name: 'logo.png' },
      { type: 'template-chosen', template },
    );
    expect(state).toMatchObject({ style, templateName: '机密', imageName: null, pending: null });
    // Choosing no template keeps the settings as they are.
    expect(reduceAddition(state, { type: 'template-chosen', template: null }).style).toBe(style);
  });
});
