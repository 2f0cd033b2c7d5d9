import { describe, expect, it } from 'vitest';
import type { OpenDocument } from '../../documents/types';
import type { Tab } from '../tabs/tabs';
import { savedStatusHolds } from './savedStatus';

function savedStatusTab(revisionId: string, dirty: boolean): Tab {
  const doc: OpenDocument = {
    key: 'file:/a.pdf',
    sessionId: 's',
    revisionId,
    fileName: 'a.pdf',
    path: '/a.pdf',
    savesInPlace: true,
    pageCount: 1,
    canUndo: true,
    canRedo: false,
    dirty,
  };
  return {
    key: 'tab-a',
    title: 'a.pdf',
    requestId: null,
    delivery: 0,
    queuedName: null,
    queuedPath: null,
    savedRevisionId: 'r1',
    status: 'ready',
    doc,
    error: null,
    notice: null,
  };
}

const saved = { text: '已保存：a.pdf', error: false, saved: { tabKey: 'tab-a', revisionId: 'r1' } };

describe('savedStatusHolds', () => {
  it.each([
    ['the document still at the saved revision', [savedStatusTab('r1', false)], true],
    ['an edit after the save', [savedStatusTab('r2', true)], false],
    ['an undo back past the save', [savedStatusTab('r0', true)], false],
    ['a change still at the saved revision', [savedStatusTab('r1', true)], false],
    ['the tab closed', [], false],
  ])('after %s: %s', (_name, tabs, holds) => {
    expect(savedStatusHolds(saved, tabs)).toBe(holds);
  });

  it('leaves every other message alone', () => {
    expect(savedStatusHolds({ text: '就绪', error: false }, [])).toBe(true);
  });
});
