// What the user reads after the engine was replaced: on a tab, the edits it could not be given
// again; on the status line, how the documents came back.
import { errorMessage } from '../../errors/messages';
import type { JournalEntry } from '../session/editJournal';
import { describeEdit } from './editNames';

export const RESTART_BEGUN = 'PDF 引擎已重新启动，正在恢复打开的文档…';

const UNRESTORED = '引擎重启后，以下修改未能恢复：';

function listed(entries: readonly JournalEntry[]): string {
  return entries.map(describeEdit).join('、');
}

// The tab's notice when the edits from `index` on could not be made again.
export function unrestoredNotice(
  entries: readonly JournalEntry[],
  index: number,
  error: unknown,
): string {
  return `${UNRESTORED}${listed(entries.slice(index))}（${errorMessage(error)}）。`;
}

// The tab's notice when the file the edits were made on changed on disk since it was opened.
export function changedFileNotice(entries: readonly JournalEntry[]): string {
  return `${UNRESTORED}${listed(entries)}（文件在打开后已被修改）。`;
}

// The restart as one tab lived it: how many edits it got back, and whether it lacks some (or its
// document altogether).
export interface TabRestart {
  title: string;
  restored: number;
  complete: boolean;
}

export function restartSummary(tabs: readonly TabRestart[]): { text: string; error: boolean } {
  const short = tabs.filter((t) => !t.complete).map((t) => t.title);
  if (short.length > 0) {
    return {
      text: `PDF 引擎已重新启动，${short.join('、')} 的修改未能全部恢复，请查看标签页中的说明。`,
      error: true,
    };
  }
  const restored = tabs.reduce((sum, t) => sum + t.restored, 0);
  if (restored === 0) return { text: 'PDF 引擎已重新启动，文档已重新打开。', error: false };
  return { text: `PDF 引擎已重新启动，已恢复 ${restored} 处未保存的修改。`, error: false };
}
