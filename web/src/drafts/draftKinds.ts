// The drafts the workbench keeps of edits not yet committed, one kind per tool that makes them,
// in the form they are stored in: what is needed to make the same candidate again on the revision
// they were made on, what the user is told of them, and the library images they use. Each feature
// turns its pending edit into its kind of draft and a draft back into its request (its own
// folder's *Drafts.ts); the readers here check what storage gives back, which may be anything.
import { readBoolean, readId, readNumber, readRecord, readText } from '../bridge/replyReader';
import type { PdfRect } from '../bridge/pdfRect';

// An image of the run's image library that a draft places: its asset id, and the name the user
// knows it by (the file it was imported from, the stamp it belongs to).
export interface ImageRef {
  assetId: string;
  name: string;
}

interface DraftCommon {
  // Unique among the drafts of one revision: the text unit edited, or the tool whose one
  // candidate it is; a newer draft of the same id replaces the older.
  id: string;
  // The page it is on, 0-based.
  pageIndex: number;
  // What it does, in the user's words.
  label: string;
  updatedAt: number;
  images: ImageRef[];
}

// A text unit as the page showed it when a draft of it was made: its text and where it stood.
// Unit ids are the engine's names for one revision only; these find the unit on another.
export interface DraftUnit {
  text: string;
  box: { x0: number; y0: number; x1: number; y1: number };
}

// The text editor's edit of one text unit: the text, the font and size chosen for it and the
// editor's own undo history (the texts before and after the one shown).
export interface TextDraft extends DraftCommon {
  kind: 'text';
  unitId: string;
  // None in a draft of an earlier run that did not keep it.
  unit?: DraftUnit;
  text: string;
  fontAssetId: string | null;
  fontSize: number | null;
  earlier: string[];
  later: string[];
}

// An icon placed in a box of a page, or an image of the page deleted.
export type ObjectEdit =
  | {
      action: 'insert-icon';
      page: number;
      bbox: PdfRect;
      iconName: string;
      // As the colour input gives it: #rrggbb.
      colour: string;
    }
  | { action: 'delete-image'; elementId: string };

export interface ObjectDraft extends DraftCommon {
  kind: 'object';
  edit: ObjectEdit;
}

// A library image placed in a box of a page (the image is `images[0]`).
export interface ImageDraft extends DraftCommon {
  kind: 'image';
  page: number;
  bbox: PdfRect;
}

// A pending annotation edit: an opaque id (a new annotation's is also its "client_id") with the
// "edit_annotation" operation, its expected revision, its 0-based page and its patch, which goes
// to the engine as it was made.
export interface AnnotationEditDraft {
  id: string;
  operation: {
    operation: 'edit_annotation';
    expectedRevision: string;
    page: number;
    annotation: Record<string, unknown>;
  };
}

// A note, text box, highlight or shape added, changed or deleted; or a stamp of the library put
// on a page.
export interface AnnotationDraft extends DraftCommon {
  kind: 'annotation' | 'stamp';
  annotation: AnnotationEditDraft;
}

// A page edit as the engine takes it (pages counted from 1).
export type PageEdit =
  | { operation: 'reorder'; order: number[] }
  | { operation: 'rotate'; pages: number[]; degrees: 90 }
  | { operation: 'delete'; pages: number[] }
  | { operation: 'insert_blank'; afterPage: number };

export interface PageDraft extends DraftCommon {
  kind: 'page';
  mutation: PageEdit;
}

// The layers' display made the document's default: the on and off states of its layers.
export interface LayerDraft extends DraftCommon {
  kind: 'layer';
  configId: string;
  states: Record<string, boolean>;
}

export const WATERMARK_PAGE_CHOICES = ['all', 'current', 'odd', 'even', 'typed'] as const;

// A watermark added: its style (kept as the settings had it; the watermark's own reader checks it
// when it is made again) and the pages it goes on, as the settings chose them.
export interface WatermarkDraft extends DraftCommon {
  kind: 'watermark';
  style: Record<string, unknown>;
  pageChoice: (typeof WATERMARK_PAGE_CHOICES)[number];
  typed: string;
}

// One text unit a replacement rewrites: the page it is on, the unit as the page showed it, its new
// text and how many matches that replaces.
export interface ReplaceUnitDraft {
  pageIndex: number;
  unit: DraftUnit;
  text: string;
  count: number;
}

// Find and replace's candidate: the text found and its replacement, and every unit it rewrites.
export interface ReplaceDraft extends DraftCommon {
  kind: 'replace';
  find: string;
  replacement: string;
  units: ReplaceUnitDraft[];
}

export type Draft =
  | TextDraft
  | ObjectDraft
  | ImageDraft
  | AnnotationDraft
  | PageDraft
  | LayerDraft
  | WatermarkDraft
  | ReplaceDraft;

export type DraftKind = Draft['kind'];

// What a text draft is called: the page and the start of the text it writes.
export function textDraftLabel(pageIndex: number, text: string): string {
  const shown = text.replace(/\s+/g, ' ').trim();
  if (shown === '') return `删去第 ${pageIndex + 1} 页的一段文字`;
  const letters = Array.from(new Intl.Segmenter().segment(shown), (s) => s.segment);
  const head = letters.length > 24 ? `${letters.slice(0, 24).join('')}…` : shown;
  return `第 ${pageIndex + 1} 页的文字改为“${head}”`;
}

// --- readers of what storage gives back ---

function isIndex(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0;
}

function readNumbers(value: unknown, length: number): number[] | null {
  if (!Array.isArray(value) || value.length !== length) return null;
  const numbers = value.map(readNumber);
  return numbers.every((n) => n !== null) ? numbers : null;
}

function readStrings(value: unknown): string[] | null {
  if (!Array.isArray(value)) return null;
  return value.every((v) => typeof v === 'string') ? [...value] : null;
}

function readPageNumbers(value: unknown): number[] | null {
  if (!Array.isArray(value) || value.length === 0) return null;
  return value.every((n) => isIndex(n) && n >= 1) ? [...(value as number[])] : null;
}

function readImageRef(value: unknown): ImageRef | null {
  const r = readRecord(value);
  const assetId = readId(r?.assetId);
  const name = readText(r?.name);
  return assetId === null || name === null ? null : { assetId, name };
}

function readCommon(r: Record<string, unknown>): DraftCommon | null {
  const id = readId(r.id);
  const label = readText(r.label);
  const updatedAt = readNumber(r.updatedAt);
  if (id === null || label === null || updatedAt === null || !isIndex(r.pageIndex)) return null;
  if (!Array.isArray(r.images)) return null;
  const images = r.images.map(readImageRef);
  if (images.some((i) => i === null)) return null;
  return { id, pageIndex: r.pageIndex, label, updatedAt, images: images as ImageRef[] };
}

function readObjectEdit(value: unknown): ObjectEdit | null {
  const r = readRecord(value);
  if (r?.action === 'delete-image') {
    const elementId = readId(r.elementId);
    return elementId === null ? null : { action: 'delete-image', elementId };
  }
  if (r?.action !== 'insert-icon' || !isIndex(r.page)) return null;
  const bbox = readNumbers(r.bbox, 4);
  const iconName = readId(r.iconName);
  const colour = readText(r.colour);
  if (!bbox || iconName === null || colour === null || !/^#[0-9a-f]{6}$/i.test(colour)) return null;
  return { action: 'insert-icon', page: r.page, bbox: bbox as PdfRect, iconName, colour };
}

function readAnnotationEdit(value: unknown): AnnotationEditDraft | null {
  const r = readRecord(value);
  const id = readId(r?.id);
  const op = readRecord(r?.operation);
  const expectedRevision = readId(op?.expectedRevision);
  const annotation = readRecord(op?.annotation);
  if (id === null || op?.operation !== 'edit_annotation' || !isIndex(op.page)) return null;
  if (expectedRevision === null || !annotation) return null;
  return {
    id,
    operation: { operation: 'edit_annotation', expectedRevision, page: op.page, annotation },
  };
}

function readPageEdit(value: unknown): PageEdit | null {
  const r = readRecord(value);
  switch (r?.operation) {
    case 'reorder': {
      const order = readPageNumbers(r.order);
      return order && { operation: 'reorder', order };
    }
    case 'rotate': {
      const pages = readPageNumbers(r.pages);
      return pages && r.degrees === 90 ? { operation: 'rotate', pages, degrees: 90 } : null;
    }
    case 'delete': {
      const pages = readPageNumbers(r.pages);
      return pages && { operation: 'delete', pages };
    }
    case 'insert_blank':
      return isIndex(r.afterPage) ? { operation: 'insert_blank', afterPage: r.afterPage } : null;
    default:
      return null;
  }
}

function readStates(value: unknown): Record<string, boolean> | null {
  const r = readRecord(value);
  if (!r) return null;
  const states: Record<string, boolean> = {};
  for (const [layerId, shown] of Object.entries(r)) {
    const on = readBoolean(shown);
    if (on === null || layerId === '') return null;
    states[layerId] = on;
  }
  return states;
}

function readDraftUnit(value: unknown): DraftUnit | null {
  const r = readRecord(value);
  const text = readText(r?.text);
  const box = readRecord(r?.box);
  const [x0, y0, x1, y1] = ['x0', 'y0', 'x1', 'y1'].map((k) => readNumber(box?.[k]));
  if (text === null || x0 == null || y0 == null || x1 == null || y1 == null) return null;
  return { text, box: { x0, y0, x1, y1 } };
}

function readReplaceUnit(value: unknown): ReplaceUnitDraft | null {
  const r = readRecord(value);
  const unit = readDraftUnit(r?.unit);
  const text = readText(r?.text);
  if (!r || !isIndex(r.pageIndex) || !unit || text === null) return null;
  if (!isIndex(r.count) || r.count === 0) return null;
  return { pageIndex: r.pageIndex, unit, text, count: r.count };
}

function readReplaceUnits(value: unknown): ReplaceUnitDraft[] | null {
  if (!Array.isArray(value) || value.length === 0) return null;
  const units = value.map(readReplaceUnit);
  return units.every((u) => u !== null) ? units : null;
}

function readKind(r: Record<string, unknown>, common: DraftCommon): Draft | null {
  switch (r.kind) {
    case 'text': {
      const unitId = readId(r.unitId);
      const text = readText(r.text);
      const earlier = readStrings(r.earlier);
      const later = readStrings(r.later);
      const fontAssetId = r.fontAssetId === null ? null : readId(r.fontAssetId);
      const fontSize = r.fontSize === null ? null : readNumber(r.fontSize);
      if (unitId === null || text === null || !earlier || !later) return null;
      if ((fontAssetId === null) !== (r.fontAssetId === null)) return null;
      if ((fontSize === null) !== (r.fontSize === null)) return null;
      const draft: TextDraft = {
        ...common,
        kind: 'text',
        unitId,
        text,
        fontAssetId,
        fontSize,
        earlier,
        later,
      };
      if (r.unit === undefined) return draft;
      const unit = readDraftUnit(r.unit);
      return unit ? { ...draft, unit } : null;
    }
    case 'object': {
      const edit = readObjectEdit(r.edit);
      return edit && { ...common, kind: 'object', edit };
    }
    case 'image': {
      const bbox = readNumbers(r.bbox, 4);
      if (!bbox || !isIndex(r.page) || common.images.length !== 1) return null;
      return { ...common, kind: 'image', page: r.page, bbox: bbox as PdfRect };
    }
    case 'annotation':
    case 'stamp': {
      const annotation = readAnnotationEdit(r.annotation);
      return annotation && { ...common, kind: r.kind, annotation };
    }
    case 'page': {
      const mutation = readPageEdit(r.mutation);
      return mutation && { ...common, kind: 'page', mutation };
    }
    case 'layer': {
      const configId = readId(r.configId);
      const states = readStates(r.states);
      return configId !== null && states ? { ...common, kind: 'layer', configId, states } : null;
    }
    case 'watermark': {
      const style = readRecord(r.style);
      const pageChoice = WATERMARK_PAGE_CHOICES.find((c) => c === r.pageChoice);
      const typed = readText(r.typed);
      if (!style || !pageChoice || typed === null) return null;
      return { ...common, kind: 'watermark', style, pageChoice, typed };
    }
    case 'replace': {
      const find = readText(r.find);
      const replacement = readText(r.replacement);
      const units = readReplaceUnits(r.units);
      if (find === null || find === '' || replacement === null || !units) return null;
      return { ...common, kind: 'replace', find, replacement, units };
    }
    default:
      return null;
  }
}

// A stored draft as the workbench can use it, or null when it does not read as one. Only the
// fields of its kind are kept.
export function readDraft(value: unknown): Draft | null {
  const r = readRecord(value);
  const common = r && readCommon(r);
  return r && common ? readKind(r, common) : null;
}

// The draft as it stands on another revision of the same document: the annotation edit names the
// revision it expects, which is the one its draft is kept under.
export function draftOnRevision(draft: Draft, revisionId: string): Draft {
  if (draft.kind !== 'annotation' && draft.kind !== 'stamp') return draft;
  const { annotation } = draft;
  return {
    ...draft,
    annotation: {
      ...annotation,
      operation: { ...annotation.operation, expectedRevision: revisionId },
    },
  };
}
