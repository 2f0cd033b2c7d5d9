// What an edit of the journal did, in the user's words: the message that names the edits a new
// engine could not be given again says which they were.
import { subtypeLabel } from '../../annotations/annotationEdits';
import { readList, readRecord, readText } from '../../bridge/replyReader';
import { describeMutation, type PageMutation } from '../../pages/pageEdits';
import { historyAction, type JournalEntry } from '../session/editJournal';

const SHOWN_TEXT = 16;

function quoted(text: string): string {
  const short = text.length > SHOWN_TEXT ? `${text.slice(0, SHOWN_TEXT)}…` : text;
  return `“${short}”`;
}

function numbers(value: unknown): number[] | null {
  return Array.isArray(value) && value.every((n) => Number.isSafeInteger(n))
    ? (value as number[])
    : null;
}

function pageMutation(value: unknown): PageMutation | null {
  const m = readRecord(value);
  const pages = numbers(m?.pages);
  switch (m?.operation) {
    case 'reorder': {
      const order = numbers(m.order);
      return order ? { operation: 'reorder', order } : null;
    }
    case 'rotate':
      return pages ? { operation: 'rotate', pages, degrees: 90 } : null;
    case 'delete':
      return pages ? { operation: 'delete', pages } : null;
    case 'insert_blank':
      return Number.isSafeInteger(m.afterPage)
        ? { operation: 'insert_blank', afterPage: m.afterPage as number }
        : null;
    default:
      return null;
  }
}

// One operation of a text preview batch (text, objects, annotations, watermarks).
function operationName(value: unknown): string {
  const op = readRecord(value);
  switch (op?.operation) {
    case 'update': {
      const text = readText(op.text);
      return text === null ? '文字修改' : `文字修改${quoted(text)}`;
    }
    case 'insert_image':
      return '插入图片';
    case 'insert_icon':
      return '插入图标';
    case 'add_watermark':
      return '添加水印';
    case 'edit_annotation': {
      const patch = readRecord(op.annotation);
      const subtype = readText(patch?.subtype);
      const what = subtype === null ? '批注' : subtypeLabel(subtype);
      if (patch?.action === 'create') return `添加${what}`;
      if (patch?.action === 'delete') return '删除批注';
      return '修改批注';
    }
    default:
      return '修改';
  }
}

const BY_PREVIEW: Readonly<Record<string, string>> = {
  editor_delete_preview: '删除页面对象',
  editor_optional_content_preview: '图层修改',
  editor_unknown_unicode_preview: '修复未知字符',
  editor_source_delete_prepare: '删除文字内容',
};

const BY_COMMIT: Readonly<Record<string, string>> = {
  editor_source_delete_commit: '删除文字内容',
  editor_unknown_unicode_commit: '修复未知字符',
};

export function describeEdit(entry: JournalEntry): string {
  const action = historyAction(entry.commit);
  if (action) return action === 'undo' ? '撤销' : '重做';
  const preview = entry.preview?.request;
  if (!preview) return BY_COMMIT[entry.commit.command] ?? '修改';
  const request = readRecord(preview.args.request);
  // The watermark-removal workspace's preview, known by its action (see editJournal.ts).
  if (request?.action === 'prepare-removal') return '去除水印';
  if (preview.command === 'editor_page_preview') {
    const mutation = pageMutation(request);
    return mutation ? describeMutation(mutation) : '页面修改';
  }
  if (preview.command === 'editor_text_preview') {
    const names = readList(request?.operations).map(operationName);
    return [...new Set(names)].join('、') || '修改';
  }
  return BY_PREVIEW[preview.command] ?? '修改';
}
