import { describe, expect, it } from 'vitest';
import {
  reduceWorkbench,
  shownHighlights,
  startingWorkbench,
  type WorkbenchAction,
} from './workbenchState';

function play(actions: WorkbenchAction[]) {
  return actions.reduce(reduceWorkbench, startingWorkbench);
}

describe('workbench state', () => {
  it('keeps a page for each tab, never before the first', () => {
    const state = play([
      { type: 'page', tabKey: 'a', index: 3 },
      { type: 'page', tabKey: 'b', index: -2 },
    ]);
    expect(state.pages).toEqual({ a: 3, b: 0 });
  });

  it('opens the agent pane in place of the watermark pane, and closes it when it is shown', () => {
    const overWatermarks = play([{ type: 'watermarks-toggled' }, { type: 'agent-toggled' }]);
    expect([overWatermarks.watermarksOpen, overWatermarks.agentOpen]).toEqual([false, true]);
    const closed = reduceWorkbench(overWatermarks, { type: 'agent-toggled' });
    expect(closed.agentOpen).toBe(false);
    // Agent open behind the watermark pane: asking for it shows it, not hides it.
    const behind = play([
      { type: 'agent-toggled' },
      { type: 'watermarks-toggled' },
      { type: 'agent-toggled' },
    ]);
    expect([behind.watermarksOpen, behind.agentOpen]).toEqual([false, true]);
  });

  it('shows the side panel when the search is asked for, a new request each time', () => {
    const state = play([{ type: 'panel-toggled' }, { type: 'find' }, { type: 'find' }]);
    expect([state.showPanel, state.searchFocus]).toEqual([true, 2]);
    const replacing = play([{ type: 'panel-toggled' }, { type: 'replace' }]);
    expect([replacing.showPanel, replacing.replaceFocus]).toEqual([true, 1]);
  });

  it('drops what a panel put on the page view when the document is left', () => {
    const view = { key: 'layers', read: async () => new ArrayBuffer(0) };
    const state = play([{ type: 'view', view }, { type: 'document-left' }]);
    expect([state.shownView, state.placement]).toEqual([null, null]);
  });

  describe('a message about a document', () => {
    const at = (revisionId: string, pending: string | null = null, tabKey = 'a') => ({
      type: 'moment' as const,
      moment: { tabKey, revisionId, previewId: pending, pending },
    });
    const failed: WorkbenchAction = {
      type: 'status',
      message: { text: '预览失败', error: true },
    };
    const saved: WorkbenchAction = {
      type: 'status',
      message: { text: '已保存：a.pdf', error: false, saved: { tabKey: 'a', revisionId: 'r1' } },
    };

    it.each([
      ['an error, the document moved on by a later commit', [at('r1'), failed, at('r2')], null],
      ['an error, a later preview shown', [at('r1'), failed, at('r1', 'p2')], null],
      ['an error, its candidate still shown', [at('r1', 'p1'), failed, at('r1', 'p1')], '预览失败'],
      ['an error, another tab shown', [at('r1'), failed, at('r9', null, 'b')], '预览失败'],
      ['saved, a candidate then pending', [at('r1'), saved, at('r1', 'p1')], null],
      ['saved, a text then typed', [at('r1'), saved, at('r1', 'edit:u1')], null],
      ['saved, nothing pending', [at('r1'), saved, at('r1')], '已保存：a.pdf'],
    ])('%s', (_case, actions, text) => {
      expect(play(actions).status?.text ?? null).toBe(text);
    });
  });

  it('names every file refused at opening with its own reason', () => {
    const refused = (fileName: string, reason: string): WorkbenchAction => ({
      type: 'open-refused',
      refusal: { fileName, reason },
    });
    const one = play([refused('a.pdf', '这不是有效的 PDF 文件')]);
    expect(one.status?.text).toBe('无法打开 a.pdf：这不是有效的 PDF 文件');
    const three = play([
      refused('a.pdf', '这不是有效的 PDF 文件'),
      refused('b.pdf', 'PDF 文件已损坏，无法打开'),
      refused('c.pdf', '没有权限打开该文件'),
    ]);
    expect(three.status).toMatchObject({
      error: true,
      text:
        '3 个文件无法打开：a.pdf（这不是有效的 PDF 文件）、b.pdf（PDF 文件已损坏，无法打开）、' +
        'c.pdf（没有权限打开该文件）',
    });
  });

  it('draws search hits only on the document they were found on, as it was shown', () => {
    const at = (revisionId: string, previewId: string | null = null): WorkbenchAction => ({
      type: 'moment',
      moment: { tabKey: 'a', revisionId, previewId, pending: previewId },
    });
    const hits = [{ pageIndex: 0, rects: [[10, 10, 40, 20] as [number, number, number, number]] }];
    const found: WorkbenchAction[] = [at('r1'), { type: 'highlights', hits }];
    expect(shownHighlights(play(found))).toEqual(hits);
    // A page rotated or deleted: first its candidate is shown, then it is the new revision.
    expect(shownHighlights(play([...found, at('r1', 'rotated')]))).toEqual([]);
    // Hits of the committed revision that come while the candidate is shown wait under it.
    const late = [at('r1'), at('r1', 'rotated'), { type: 'highlights', hits } as const];
    expect(shownHighlights(play(late))).toEqual([]);
    expect(shownHighlights(play([...late, at('r1')]))).toEqual(hits);
    expect(shownHighlights(play([...found, at('r1', 'rotated'), at('r1')]))).toEqual(hits);
    expect(shownHighlights(play([...found, at('r2')]))).toEqual([]);
  });

  it('stays the same state when a search takes down hits while none are drawn', () => {
    const hits = [{ pageIndex: 0, rects: [[10, 10, 40, 20] as [number, number, number, number]] }];
    const none = play([]);
    expect(reduceWorkbench(none, { type: 'highlights', hits: [] })).toBe(none);
    const shown = play([{ type: 'highlights', hits }]);
    expect(reduceWorkbench(shown, { type: 'highlights', hits: [] }).highlights).toEqual([]);
  });

  it("draws a tab's hits kept from before as the user comes back to it", () => {
    const at = (tabKey: string, revisionId: string): WorkbenchAction => ({
      type: 'moment',
      moment: { tabKey, revisionId, previewId: null, pending: null },
    });
    const hits = [{ pageIndex: 2, rects: [[10, 10, 40, 20] as [number, number, number, number]] }];
    // The search panel shows them again before the workbench has moved on to the tab.
    const back: WorkbenchAction[] = [
      at('a', 'r1'),
      { type: 'highlights', hits, at: { tabKey: 'b', revisionId: 'r7' } },
    ];
    expect(shownHighlights(play(back))).toEqual([]);
    expect(shownHighlights(play([...back, at('b', 'r7')]))).toEqual(hits);
    expect(shownHighlights(play([...back, at('b', 'r8')]))).toEqual([]);
  });
});
