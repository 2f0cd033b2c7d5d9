// The annotations of a page as editor_annotations answers them, the stamp library as
// editor_stamp_library answers it, and the edits the panel previews: each an "edit_annotation"
// operation of a text preview batch carrying one annotation patch (snake_case keys, as the
// engine's message has them).
import {
  listOf,
  readBoolean,
  readId,
  readRecord,
  readRect,
  readText,
  readTexts,
  type ReplyReader,
} from '../bridge/replyReader';
import type { PdfRect } from '../bridge/pdfRect';

export interface PageAnnotation {
  annotationId: string;
  page: number;
  subtype: string;
  rect: PdfRect | null;
  contents: string;
  author: string;
  stampText: string | null;
  replyToId: string | null;
  review: boolean;
  editable: boolean;
  removable: boolean;
}

const readAnnotation: ReplyReader<PageAnnotation> = (value) => {
  const r = readRecord(value);
  const annotationId = readId(r?.annotationId);
  const subtype = readText(r?.subtype);
  if (!r || annotationId === null || subtype === null) return undefined;
  return {
    annotationId,
    page: typeof r.page === 'number' ? r.page : 0,
    subtype,
    rect: readRect(r.rect),
    contents: readText(r.contents) ?? '',
    author: readText(r.author) ?? '',
    stampText: readText(r.stampText),
    replyToId: readText(r.replyToId),
    review: readBoolean(r.review) ?? true,
    editable: readBoolean(r.editable) ?? false,
    removable: readBoolean(r.removable) ?? false,
  };
};

export interface AnnotationList {
  revision: string;
  items: PageAnnotation[];
}

const readItems = listOf(readAnnotation);

export const readAnnotationList: ReplyReader<AnnotationList> = (reply) => {
  const r = readRecord(reply);
  const revision = readId(r?.artifactRevisionId);
  const items = readItems(r?.items);
  if (!r || revision === null || !items) return undefined;
  return { revision, items };
};

export interface StampStyle {
  stamp_text?: string;
  stamp_shape?: string;
  stamp_keep_proportion?: boolean;
  font_asset_id?: string;
  font_size?: number;
  color?: [number, number, number];
  border_width?: number;
  image_asset_id?: string;
}

export interface StampTemplate {
  id: string;
  version: string;
  name: string;
  builtin: boolean;
  style: StampStyle;
  unavailable: boolean;
}

export interface StampLibrary {
  items: StampTemplate[];
  recent: string[];
  warning: string | null;
}

const readTemplate: ReplyReader<StampTemplate> = (value) => {
  const r = readRecord(value);
  const id = readId(r?.id);
  if (!r || id === null) return undefined;
  return {
    id,
    version: readText(r.version) ?? '',
    name: readText(r.name) ?? id,
    builtin: readBoolean(r.builtin) ?? false,
    // The style goes back to the engine as it came: it is its own record.
    style: readRecord(r.style) ?? {},
    unavailable: readBoolean(r.unavailable) ?? false,
  };
};

const readTemplates = listOf(readTemplate);

export const readStampLibrary: ReplyReader<StampLibrary> = (reply) => {
  const r = readRecord(reply);
  const items = readTemplates(r?.items);
  if (!r || !items) return undefined;
  return { items, recent: readTexts(r.recent), warning: readText(r.warning) };
};

// The templates, recently used ones first in their order, then the others as the library has
// them.
export function orderedTemplates(library: StampLibrary): StampTemplate[] {
  const byId = new Map(library.items.map((t) => [t.id, t]));
  const recent = library.recent.flatMap((id) => byId.get(id) ?? []);
  return [...recent, ...library.items.filter((t) => !library.recent.includes(t.id))];
}

// The style of a new text stamp.
export function textStampStyle(text: string): StampStyle {
  return {
    stamp_text: text,
    stamp_shape: 'rectangle',
    font_asset_id: 'font-noto-sans-cjk-sc',
    font_size: 24,
    color: [0.75, 0.12, 0.12],
    border_width: 2,
    stamp_keep_proportion: true,
  };
}

// Only a named stamp with a text or an image is saved.
export function canSaveStamp(name: string, style: StampStyle): boolean {
  return name.trim() !== '' && (Boolean(style.image_asset_id) || Boolean(style.stamp_text?.trim()));
}

export type AnnotationTool = 'Text' | 'FreeText' | 'Highlight' | 'Square' | 'Circle';

// The icons a note may carry, "Note" first as a new note's own, with what the user reads.
export const NOTE_ICONS = [
  ['Note', '注释'],
  ['Comment', '评论'],
  ['Help', '帮助'],
  ['Key', '关键'],
  ['Paragraph', '段落'],
  ['NewParagraph', '新段落'],
  ['Insert', '插入'],
] as const;

export type NoteIcon = (typeof NOTE_ICONS)[number][0];

export function newClientId(): string {
  return `annotation-draft-${crypto.randomUUID()}`;
}

// The patch that creates an annotation of `tool` in `rect` with `contents`; a note carries `icon`.
export function createPatch(
  tool: AnnotationTool,
  rect: PdfRect,
  contents: string,
  clientId: string,
  icon: NoteIcon = 'Note',
): Record<string, unknown> {
  const marked = tool === 'Highlight' || tool === 'Text';
  return {
    action: 'create',
    client_id: clientId,
    subtype: tool,
    rect,
    contents,
    font_asset_id: 'font-noto-sans-cjk-sc',
    font_size: 12,
    color: marked ? [1, 0.8, 0] : [0, 0, 0],
    opacity: tool === 'Highlight' ? 0.35 : 1,
    ...(tool === 'Text' ? { icon } : {}),
  };
}

// The patch that places a stamp of `template` in `rect`.
export function stampPatch(
  template: StampTemplate,
  rect: PdfRect,
  clientId: string,
): Record<string, unknown> {
  return {
    ...template.style,
    action: 'create',
    client_id: clientId,
    subtype: 'Stamp',
    rect,
    contents: '',
    stamp_template_id: template.id,
    stamp_template_version: template.version,
    schema: 'annotation/2',
  };
}

export function updatePatch(annotationId: string, contents: string): Record<string, unknown> {
  return { action: 'update', annotation_id: annotationId, contents };
}

// The ids of every annotation that replies to `annotationId`, directly or through other replies.
export function repliesOf(items: PageAnnotation[], annotationId: string): string[] {
  const found: string[] = [];
  const open = [annotationId];
  while (open.length > 0) {
    const parent = open.pop();
    for (const item of items) {
      if (item.replyToId === parent && !found.includes(item.annotationId)) {
        found.push(item.annotationId);
        open.push(item.annotationId);
      }
    }
  }
  return found;
}

export function deletePatch(
  items: PageAnnotation[],
  annotationId: string,
): Record<string, unknown> {
  return {
    action: 'delete',
    annotation_id: annotationId,
    related_ids: repliesOf(items, annotationId),
  };
}

// One pending annotation edit as an operation of a text preview batch.
export function annotationOperation(
  revision: string,
  page: number,
  patch: Record<string, unknown>,
) {
  return {
    operation: 'edit_annotation' as const,
    expectedRevision: revision,
    page,
    annotation: patch,
  };
}

const SUBTYPE_LABELS: Record<string, string> = {
  Text: '便签',
  FreeText: '文本框',
  Highlight: '高亮',
  Underline: '下划线',
  StrikeOut: '删除线',
  Squiggly: '波浪线',
  Line: '直线',
  Square: '矩形',
  Circle: '椭圆',
  Ink: '手绘',
  Stamp: '印章',
  Link: '链接',
  Widget: '表单域',
};

export function subtypeLabel(subtype: string): string {
  return SUBTYPE_LABELS[subtype] ?? subtype;
}
