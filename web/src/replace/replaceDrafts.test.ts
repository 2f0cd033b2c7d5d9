import { describe, expect, it } from 'vitest';
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { numberStacking } from '../documents/stackingOrder';
import { readDraft, type Draft } from '../drafts/draftKinds';
import { createDraftStore } from '../drafts/draftStore';
import { MemoryStorage } from '../drafts/memoryStorage';
import type { MatchUnit, ReplaceMatch } from './replaceMatches';
import { replaceDraft, replaceDraftCandidate } from './replaceDrafts';
import { unitUpdates, type UpdateOperation } from './replacePlan';

function unit(id: string, text: string, y: number): MatchUnit {
  return { unit_id: id, text, bbox: { x0: 72, y0: y, x1: 300, y1: y + 12 }, font_size: 11 };
}

function matchIn(pageIndex: number, u: MatchUnit, word: string, from = 0): ReplaceMatch {
  const start = u.text.indexOf(word, from);
  const end = start + word.length;
  return { pageIndex, start, end, text: word, before: '', after: '', rect: null, unit: u };
}

// Two units on page 1 (one of them twice), one on page 4.
const first = unit('r1-p0-u3', 'plot options and more options', 100);
const second = unit('r1-p0-u7', 'set options', 140);
const later = unit('r1-p3-u1', 'the options are', 300);
const updates = unitUpdates(
  [
    matchIn(0, first, 'options'),
    matchIn(0, first, 'options', 10),
    matchIn(0, second, 'options'),
    matchIn(3, later, 'options'),
  ],
  'choices',
);
const query = { find: 'options', replacement: 'choices' };

const update: UpdateOperation = ({ pageIndex, unit: u, text }) => ({
  operation: 'update',
  targetUnitId: u.unit_id,
  page: pageIndex,
  text,
});

const doc = { key: 'file:/m.pdf', sessionId: 's2', revisionId: 'r9' } as OpenDocument;

function keptAgain(draft: Draft) {
  const store = createDraftStore(new MemoryStorage(), { onMoved: () => undefined });
  expect(store.save(doc.key, 'r1', draft)).toBe(true);
  const [kept] = store.list(doc.key, 'r1');
  if (kept?.kind !== 'replace') throw new Error('not a replace draft');
  return kept;
}

// The engine's pages as `units` gives them, and the pages asked for.
function pagesOf(units: Record<number, MatchUnit[]>) {
  const asked: unknown[] = [];
  const call = (async (command: string, read: (reply: unknown) => unknown, args) => {
    asked.push([command, args]);
    const page = units[args.page as number] ?? [];
    return read({
      revision: 'r9',
      page: { width: 595, height: 842, editable_text_units: page },
    });
  }) as DocumentCaller;
  return { call, asked };
}

describe('a replacement kept as a draft', () => {
  const draft = keptAgain(replaceDraft(updates, query, 5));

  it('is told by what it replaces, on the page of its first unit', () => {
    expect(draft.label).toBe('将 4 处“options”替换为“choices”');
    expect([draft.id, draft.pageIndex]).toEqual(['replace', 0]);
    expect(draft.units.map((u) => [u.pageIndex, u.text, u.count])).toEqual([
      [0, 'plot choices and more choices', 2],
      [0, 'set choices', 1],
      [3, 'the choices are', 1],
    ]);
  });

  it('makes the same preview again where the units stand as they did, asking each page once', async () => {
    const { call, asked } = pagesOf({ 0: [second, first], 3: [later] });
    const made = await replaceDraftCandidate(draft, doc, call, update);
    expect(made).toEqual({
      preview: {
        command: 'editor_text_preview',
        args: { sessionId: 's2', request: { operations: numberStacking(updates.map(update)) } },
      },
      commit: 'editor_text_commit',
      kind: 'replace',
    });
    expect(asked).toEqual([
      ['editor_page', { sessionId: 's2', page: 0 }],
      ['editor_page', { sessionId: 's2', page: 3 }],
    ]);
  });

  it('finds the units by text and place when a later revision named them anew', async () => {
    const renamed = (u: MatchUnit, id: string, dy = 0) => ({
      ...u,
      unit_id: id,
      bbox: { ...u.bbox, y0: u.bbox.y0 + dy, y1: u.bbox.y1 + dy },
    });
    const { call } = pagesOf({
      0: [renamed(first, 'r2-p0-u1', 0.4), renamed(second, 'r2-p0-u2')],
      3: [renamed(later, 'r2-p3-u9')],
    });
    const made = await replaceDraftCandidate(draft, doc, call, update);
    if (!made || 'problem' in made) throw new Error('not made');
    const operations = made.preview.args.request as { operations: { targetUnitId: string }[] };
    expect(operations.operations.map((o) => o.targetUnitId)).toEqual([
      'r2-p0-u1',
      'r2-p0-u2',
      'r2-p3-u9',
    ]);
  });

  it.each([
    ['another text', { ...later, text: 'the settings are' }],
    ['moved down the page', { ...later, bbox: { ...later.bbox, y0: 320, y1: 332 } }],
  ])('names the page whose unit is %s, and makes nothing', async (_, changed) => {
    const { call } = pagesOf({ 0: [first, second], 3: [changed] });
    expect(await replaceDraftCandidate(draft, doc, call, update)).toEqual({
      problem: '文档已改动：第 4 页上要替换的“options”已不在原处，这次替换无法恢复。',
    });
  });

  it('makes nothing when a page answer is dropped (the document moved on)', async () => {
    const call = (async () => undefined) as DocumentCaller;
    expect(await replaceDraftCandidate(draft, doc, call, update)).toBeUndefined();
  });

  it.each([
    ['no units', { units: [] }],
    ['a unit that replaces nothing', { units: [{ ...draft.units[0], count: 0 }] }],
    ['a unit without its place', { units: [{ ...draft.units[0], unit: { text: 'x' } }] }],
    ['a unit without its page', { units: [{ ...draft.units[0], pageIndex: -1 }] }],
    ['nothing to find', { find: '' }],
    ['no replacement', { replacement: undefined }],
  ])('does not read back from storage with %s', (_, damage) => {
    expect(readDraft(draft)).not.toBeNull();
    expect(readDraft({ ...draft, ...damage })).toBeNull();
  });
});
