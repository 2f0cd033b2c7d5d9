import { describe, expect, it } from 'vitest';
import { problemReason, problemReport, saveProblem } from './problemReport';
import { newUuid } from './uuid';

describe('problem report', () => {
  it('makes version-4 UUIDs the shell accepts', () => {
    expect(newUuid((b) => b.fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(newUuid((b) => b.fill(0))).toBe('00000000-0000-4000-8000-000000000000');
  });

  it('remembers a failed save as an export problem with its code, cut to a safe length', () => {
    const input = saveProblem('editor_export_failed:io', 'a.pdf', () => 'id-1');
    expect(input).toEqual({
      id: 'id-1',
      stage: 'export',
      details: '保存失败\n文件：a.pdf\n错误：editor_export_failed:io',
    });
    expect(saveProblem('x'.repeat(20000), 'a.pdf', () => 'id').details.length).toBe(4000);
  });

  it('names what failed and the stage the shell files it under', () => {
    const cases = [
      ['preview', 'preview', '预览失败'],
      ['commit', 'commit', '应用修改失败'],
      ['page-output', 'export', '输出页面失败'],
      ['word-export', 'export', '导出 Word 失败'],
    ] as const;
    for (const [kind, stage, title] of cases) {
      expect(problemReport(kind, 'editor_x', 'a.pdf', () => 'id')).toEqual({
        id: 'id',
        stage,
        details: `${title}\n文件：a.pdf\n错误：editor_x`,
      });
    }
  });

  it('says why a save failed in words, never by the code the report carries', () => {
    const details = saveProblem('editor_export_temp_create_failed', 'a.pdf', () => 'id').details;
    expect(problemReason(details)).toBe('无法写入保存的文件夹，请检查权限或磁盘空间');
    expect(problemReason('保存失败\n文件：a.pdf')).toBe('操作失败，请重试');
  });
});
