// The housekeeping of adding watermarks (editor_watermark_addition): the pages that can take one,
// the stored templates, saving and deleting a template, and cancelling the group of previews the
// settings made. Every request names the revision the user sees.
import {
  readId,
  readIndex,
  readList,
  readNumber,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';
import { newUuid } from '../shared/uuid';
import { readWatermarkStyle, type WatermarkPage, type WatermarkStyle } from './watermarkStyle';

export type AdditionAction =
  'capabilities' | 'templates' | 'save-template' | 'delete-template' | 'cancel';

export function additionArgs(
  sessionId: string,
  action: AdditionAction,
  revisionId: string,
  fields: Record<string, unknown> = {},
) {
  return { sessionId, request: { action, expectedRevision: revisionId, ...fields } };
}

// A new group each time the settings open: 32 lower-case hexadecimal digits.
export function newGroupId(): string {
  return newUuid().replaceAll('-', '');
}

// The pages of "capabilities"; a page without an id or a number cannot be chosen.
export const readWatermarkPages: ReplyReader<WatermarkPage[]> = (reply) => {
  const r = readRecord(reply);
  if (!r || !Array.isArray(r.pages)) return undefined;
  return readList(r.pages).flatMap((value) => {
    const page = readRecord(value);
    const pageId = readId(page?.pageId);
    const number = readIndex(page?.page);
    if (!page || pageId === null || number === null) return [];
    return [
      { pageId, page: number, width: readNumber(page.width), height: readNumber(page.height) },
    ];
  });
};

export interface WatermarkTemplate {
  id: string;
  version: string;
  name: string;
  style: WatermarkStyle;
}

// The templates of "templates"; one whose style does not read is left out.
export const readWatermarkTemplates: ReplyReader<WatermarkTemplate[]> = (reply) => {
  const r = readRecord(reply);
  if (!r) return undefined;
  return readList(r.items).flatMap((value) => {
    const item = readRecord(value);
    const id = readId(item?.id);
    const style = readWatermarkStyle(item?.style);
    if (!item || id === null || style === null) return [];
    return [{ id, version: readText(item.version) ?? '', name: readText(item.name) ?? '', style }];
  });
};
