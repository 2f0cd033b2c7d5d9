import { describe, expect, it } from 'vitest';
import type { JournalEntry } from '../session/editJournal';
import { describeEdit } from './editNames';
import { changedFileNotice, restartSummary } from './restartReport';

function entry(
  preview: { command: string; request: unknown } | null,
  commit = 'editor_text_commit',
  commitArgs: Record<string, unknown> = {},
): JournalEntry {
  return {
    preview: preview && {
      request: { command: preview.command, args: { sessionId: 's', request: preview.request } },
      ids: { previewId: 'p' },
    },
    commit: { command: commit, args: { sessionId: 's', ...commitArgs } },
    madeOn: 'r0',
    made: 'r1',
  };
}

const text = (operations: unknown[]) =>
  entry({ command: 'editor_text_preview', request: { operations } });

describe('what the restart tells the user', () => {
  it.each([
    [
      text([{ operation: 'update', text: 'A rather long sentence typed here' }]),
      '文字修改“A rather long se…”',
    ],
    [text([{ operation: 'insert_image' }, { operation: 'insert_image' }]), '插入图片'],
    [
      text([{ operation: 'edit_annotation', annotation: { action: 'create', subtype: 'Stamp' } }]),
      '添加印章',
    ],
    [text([{ operation: 'add_watermark' }]), '添加水印'],
    [
      entry(
        { command: 'editor_page_preview', request: { operation: 'delete', pages: [2, 3] } },
        'editor_page_commit',
      ),
      '删除 2 页',
    ],
    [
      entry(
        { command: 'editor_page_preview', request: { operation: 'shuffle' } },
        'editor_page_commit',
      ),
      '页面修改',
    ],
    [entry({ command: 'editor_optional_content_preview', request: {} }), '图层修改'],
    [
      entry({ command: 'editor_watermark_command', request: { action: 'prepare-removal' } }),
      '去除水印',
    ],
    [entry(null, 'editor_source_delete_commit'), '删除文字内容'],
    [entry(null, 'editor_page_history', { request: { action: 'undo' } }), '撤销'],
  ])('names an edit: %#', (edit, name) => {
    expect(describeEdit(edit)).toBe(name);
  });

  it('says on the status line how the documents came back', () => {
    expect(restartSummary([])).toEqual({
      text: 'PDF 引擎已重新启动，文档已重新打开。',
      error: false,
    });
    expect(
      restartSummary([
        { title: 'a.pdf', restored: 2, complete: true },
        { title: 'b.pdf', restored: 1, complete: true },
      ]),
    ).toEqual({ text: 'PDF 引擎已重新启动，已恢复 3 处未保存的修改。', error: false });
    expect(
      restartSummary([
        { title: 'a.pdf', restored: 2, complete: true },
        { title: 'b.pdf', restored: 0, complete: false },
      ]),
    ).toEqual({
      text: 'PDF 引擎已重新启动，b.pdf 的修改未能全部恢复，请查看标签页中的说明。',
      error: true,
    });
    expect(changedFileNotice([entry(null, 'editor_source_delete_commit')])).toBe(
      '引擎重启后，以下修改未能恢复：删除文字内容（文件在打开后已被修改）。',
    );
  });
});
