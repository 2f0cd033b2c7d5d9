// A Word conversion as the shell reports it (`WordTask`, the answer of editor_word_start,
// editor_word_status and editor_word_cancel, and the "conversion" of its "sidecar-task" events),
// the style import's receipt and the export's result, with the words the dialog shows for them.
import {
  nullOr,
  readBoolean,
  readId,
  readIndex,
  readList,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';

export interface WordFile {
  fileId: string;
  suggestedName: string;
  size: number | null;
  sha256: string;
  exportStatus: string;
}

export interface WordWarning {
  code: string;
  // 0 stands for the style reference rather than a page.
  page: number | null;
  message: string;
}

export interface WordQuality {
  content: string;
  visual: string;
  rasterPages: number | null;
  editableCharacters: number | null;
  knownCharacters: number | null;
  warnings: WordWarning[];
}

export interface WordTask {
  taskId: string;
  artifactRevisionId: string;
  // "queued", "parsing" or "writing" while it runs; "ready", "failed" or "cancelled" at its end.
  stage: string;
  // The pages converted, in the order of the output.
  selectedPages: number[];
  files: WordFile[];
  expiresInSeconds: number | null;
  reasonCode: string | null;
  quality: WordQuality | null;
}

const RUNNING_STAGES: ReadonlySet<string> = new Set(['queued', 'parsing', 'writing']);

export function isWordTaskRunning(task: WordTask): boolean {
  return RUNNING_STAGES.has(task.stage);
}

// A file the export can ask for: it names itself and its digest.
function readWordFile(value: unknown): WordFile | null {
  const r = readRecord(value);
  const fileId = readId(r?.fileId);
  const sha256 = readId(r?.sha256);
  if (!r || fileId === null || sha256 === null) return null;
  return {
    fileId,
    suggestedName: readId(r.suggestedName) ?? 'document.docx',
    size: readIndex(r.size),
    sha256,
    exportStatus: readText(r.exportStatus) ?? '',
  };
}

function readWordQuality(value: unknown): WordQuality | null {
  const r = readRecord(value);
  if (!r) return null;
  return {
    content: readText(r.content) ?? '',
    visual: readText(r.visual) ?? '',
    rasterPages: readIndex(r.rasterPages),
    editableCharacters: readIndex(r.editableCharacters),
    knownCharacters: readIndex(r.knownCharacters),
    warnings: readList(r.warnings).flatMap((item) => {
      const w = readRecord(item);
      const message = readText(w?.message) ?? '';
      if (!w || message === '') return [];
      return [{ code: readText(w.code) ?? '', page: readIndex(w.page), message }];
    }),
  };
}

// The task without which the dialog cannot go on: its id, its revision and its stage. A file
// that does not name itself cannot be exported and is left out.
export const readWordTask: ReplyReader<WordTask> = (reply) => {
  const r = readRecord(reply);
  const taskId = readId(r?.taskId);
  const artifactRevisionId = readId(r?.artifactRevisionId);
  const stage = readId(r?.stage);
  if (!r || taskId === null || artifactRevisionId === null || stage === null) return undefined;
  return {
    taskId,
    artifactRevisionId,
    stage,
    selectedPages: readList(r.selectedPages).flatMap((p) => readIndex(p) ?? []),
    files: readList(r.files).flatMap((f) => readWordFile(f) ?? []),
    expiresInSeconds: readIndex(r.expiresInSeconds),
    reasonCode: readId(r.reasonCode),
    quality: readWordQuality(r.quality),
  };
};

export interface WordStyle {
  styleId: string;
}

// Null when the user closed the file dialog without a choice.
export const readWordStyle: ReplyReader<WordStyle | null> = nullOr((reply) => {
  const styleId = readId(readRecord(reply)?.styleId);
  return styleId === null ? undefined : { styleId };
});

export interface WordExportResult {
  fileSize: number;
  // False when the file was written but the engine did not take the record of it.
  exportRecorded: boolean;
}

// Null when the user cancelled the save dialog.
export const readWordExportResult: ReplyReader<WordExportResult | null> = nullOr((reply) => {
  const r = readRecord(reply);
  const fileSize = readIndex(r?.fileSize);
  const exportRecorded = readBoolean(r?.exportRecorded);
  if (fileSize === null || exportRecorded === null) return undefined;
  return { fileSize, exportRecorded };
});

// The later of two reports of one task: an ended task never goes back to running, whichever
// report (an event, a status answer) arrives last.
export function laterTask(held: WordTask | null, next: WordTask): WordTask {
  if (held?.taskId === next.taskId && !isWordTaskRunning(held) && isWordTaskRunning(next))
    return held;
  return next;
}

const STAGE_TEXT: Readonly<Record<string, string>> = {
  queued: '排队中…',
  parsing: '正在解析页面…',
  writing: '正在生成 Word 文档…',
  ready: '转换完成',
  failed: '转换失败',
  cancelled: '转换已取消',
};

export function stageText(stage: string): string {
  return STAGE_TEXT[stage] ?? '正在转换…';
}

// The reasons the engine gives for a result that needs a look, in the user's words.
const REASON_TEXT: Readonly<Record<string, string>> = {
  conversion_no_native_text: '这些页面没有可提取的文字（可能是扫描件），转换结果中的文字不可编辑。',
  conversion_rotated_text: '页面中有旋转的文字，转换后其位置可能需要调整。',
  conversion_complex_paint: '页面中有复杂的图形，转换后可能与原文略有差异。',
  conversion_reading_order_review: '文字的阅读顺序可能与原文不同，请检查转换结果。',
  conversion_composite_region: '页面中有图文混排的区域，转换后可能需要调整。',
  conversion_raster_required:
    '有页面只有图形，只能以图片形式转换，而当前设置不允许以图片代替页面。',
  conversion_visual_unverified: '无法进行版面检查，转换未能按要求完成。',
  conversion_style_not_found: '样式参考已失效，请重新导入后再转换。',
  conversion_document_unreadable: '无法读取此文档，未能转换。',
};

export function reasonText(code: string): string {
  return REASON_TEXT[code] ?? '转换结果可能与原文有差异，请检查。';
}

const VISUAL_TEXT: Readonly<Record<string, string>> = {
  pass: '版面检查：通过',
  failed: '版面检查：未通过',
  unverified: '版面检查：未检查',
};

// The lines the dialog shows of a quality report.
export function qualityLines(quality: WordQuality): string[] {
  const lines: string[] = [];
  const { editableCharacters: editable, knownCharacters: known } = quality;
  if (editable !== null && known !== null) lines.push(`可编辑文字：${editable} / ${known} 个字符`);
  if (quality.rasterPages !== null && quality.rasterPages > 0)
    lines.push(`${quality.rasterPages} 页以图片保留，其中文字不可编辑`);
  const visual = VISUAL_TEXT[quality.visual];
  if (visual) lines.push(visual);
  for (const warning of quality.warnings) {
    const where =
      warning.page === 0 ? '样式参考' : warning.page === null ? '' : `第 ${warning.page} 页`;
    lines.push(where === '' ? warning.message : `${where}：${warning.message}`);
  }
  return lines;
}

// What one "sidecar-task" event says of the conversion started under `requestId`: the task it
// carries, the stage it reached, and whether the engine's task failed or was cancelled without
// a record to say so. Null for another task's event. A watch that failed says nothing of the
// task itself: the dialog's status requests go on.
export interface ConversionEvent {
  task: WordTask | null;
  stage: string | null;
  ended: 'failed' | 'cancelled' | null;
}

const TASK_FAILED = 5;
const TASK_CANCELLED = 6;

export function readConversionEvent(payload: unknown, requestId: string): ConversionEvent | null {
  const event = readRecord(payload);
  if (event?.requestId !== requestId) return null;
  if (event.kind === 'watch-error') return { task: null, stage: null, ended: null };
  const state = event.state;
  return {
    task: readWordTask(event.conversion) ?? null,
    stage: readId(event.stage),
    ended: state === TASK_FAILED ? 'failed' : state === TASK_CANCELLED ? 'cancelled' : null,
  };
}
