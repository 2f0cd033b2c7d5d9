import { describe, expect, it } from 'vitest';
import { newTab } from './newTab';
import { emptyWorkspace, neighbourTab, reduceTabs, type Tab, type Workspace } from './tabs';

function tabsTestTab(key: string): Tab {
  return newTab(key, key, {});
}

function tabsTestWorkspace(...keys: string[]): Workspace {
  return keys.reduce((s, k) => reduceTabs(s, { type: 'add', tab: tabsTestTab(k) }), emptyWorkspace);
}

describe('reduceTabs', () => {
  it('shows a tab when it is added, and adds a key only once', () => {
    let s = tabsTestWorkspace('a', 'b');
    expect(s.activeKey).toBe('b');
    s = reduceTabs(s, { type: 'add', tab: tabsTestTab('a') });
    expect(s.tabs.map((t) => t.key)).toEqual(['a', 'b']);
    expect(s.activeKey).toBe('a');
  });

  it.each([
    ['the shown middle tab shows its right neighbour', ['a', 'b', 'c'], 'b', 'b', 'c'],
    ['the shown last tab shows its left neighbour', ['a', 'b', 'c'], 'c', 'c', 'b'],
    ['another tab leaves the shown one', ['a', 'b', 'c'], 'a', 'c', 'a'],
    ['the only tab leaves nothing shown', ['a'], 'a', 'a', null],
  ])('closing: %s', (_name, keys, shown, closed, expected) => {
    let s = tabsTestWorkspace(...keys);
    s = reduceTabs(s, { type: 'select', key: shown });
    s = reduceTabs(s, { type: 'remove', key: closed });
    expect(s.activeKey).toBe(expected);
    expect(s.tabs.some((t) => t.key === closed)).toBe(false);
  });

  it('changes the document of a tab that has one and leaves the rest', () => {
    let s = tabsTestWorkspace('a', 'b');
    const doc = {
      key: 'k',
      sessionId: 's',
      revisionId: 'r1',
      fileName: 'a.pdf',
      path: null,
      savesInPlace: false,
      pageCount: 2,
      canUndo: false,
      canRedo: false,
      dirty: false,
    };
    s = reduceTabs(s, { type: 'update', key: 'a', change: { doc, status: 'ready' } });
    s = reduceTabs(s, { type: 'doc', key: 'a', change: { revisionId: 'r2', dirty: true } });
    s = reduceTabs(s, { type: 'doc', key: 'b', change: { revisionId: 'x' } });
    expect(s.tabs[0]!.doc).toMatchObject({ revisionId: 'r2', dirty: true, sessionId: 's' });
    expect(s.tabs[1]!.doc).toBeNull();
  });
});

describe('neighbourTab', () => {
  it.each([
    ['the next one', 'b', 1, 'c'],
    ['the first after the last', 'c', 1, 'a'],
    ['the previous one', 'b', -1, 'a'],
    ['the last before the first', 'a', -1, 'c'],
  ])('steps to %s', (_name, shown, step, expected) => {
    const s = reduceTabs(tabsTestWorkspace('a', 'b', 'c'), { type: 'select', key: shown });
    expect(neighbourTab(s, step)).toBe(expected);
  });

  it('has none without a shown tab and stays on a single one', () => {
    expect(neighbourTab(emptyWorkspace, 1)).toBeNull();
    expect(neighbourTab(tabsTestWorkspace('a'), -1)).toBe('a');
  });
});
