// Find and replace's candidate as a draft, and the candidate a draft makes again. The draft keeps
// each unit it rewrites as the page showed it, with its new text: a restore finds the unit by its
// text and place on the document as it stands (unit ids are the engine's names for one revision)
// and writes the same text there, or says which page no longer holds the text replaced. The panel
// has one candidate at a time, so its draft has one id per revision.
import type { DocumentCaller, OpenDocument } from '../documents/types';
import { numberStacking } from '../documents/stackingOrder';
import type { DraftCandidateOrProblem } from '../drafts/draftCandidate';
import type { ReplaceDraft } from '../drafts/draftKinds';
import { unitAtPlace } from '../drafts/unitPlace';
import { readPageModel } from '../view/pageModel';
import type { MatchUnit } from './replaceMatches';
import { batches, type UnitUpdate, type UpdateOperation } from './replacePlan';

export const REPLACE_DRAFT_ID = 'replace';

// Pages whose units are asked for at once while a draft is made again.
const PAGES_AT_ONCE = 8;

// What the candidate does, in the user's words.
export function replaceDescription(count: number, find: string, replacement: string): string {
  return `将 ${count} 处“${find}”替换为“${replacement}”`;
}

export function replaceDraft(
  updates: readonly UnitUpdate[],
  query: { find: string; replacement: string },
  now: number,
): ReplaceDraft {
  const count = updates.reduce((n, u) => n + u.count, 0);
  return {
    kind: 'replace',
    id: REPLACE_DRAFT_ID,
    pageIndex: updates[0]?.pageIndex ?? 0,
    label: replaceDescription(count, query.find, query.replacement),
    updatedAt: now,
    images: [],
    find: query.find,
    replacement: query.replacement,
    units: updates.map(({ pageIndex, unit, text, count: replaced }) => {
      const { x0, y0, x1, y1 } = unit.bbox;
      return {
        pageIndex,
        unit: { text: unit.text, box: { x0, y0, x1, y1 } },
        text,
        count: replaced,
      };
    }),
  };
}

// The draft's updates on the units the pages hold now, or the problem when a page no longer holds
// a unit it rewrites as it was.
export function draftUpdates(
  draft: ReplaceDraft,
  unitsOf: (pageIndex: number) => readonly MatchUnit[],
): UnitUpdate[] | { problem: string } {
  const updates: UnitUpdate[] = [];
  for (const kept of draft.units) {
    const unit = unitAtPlace(unitsOf(kept.pageIndex), kept.unit);
    if (!unit) {
      return {
        problem: `文档已改动：第 ${kept.pageIndex + 1} 页上要替换的“${draft.find}”已不在原处，这次替换无法恢复。`,
      };
    }
    updates.push({ pageIndex: kept.pageIndex, unit, text: kept.text, count: kept.count });
  }
  return updates;
}

// The units of each page the draft rewrites, as the document stands; undefined when an answer was
// dropped because the document moved on meanwhile.
async function unitsOfPages(
  draft: ReplaceDraft,
  doc: OpenDocument,
  call: DocumentCaller,
): Promise<Map<number, readonly MatchUnit[]> | undefined> {
  const pages = [...new Set(draft.units.map((u) => u.pageIndex))];
  const units = new Map<number, readonly MatchUnit[]>();
  for (const batch of batches(pages, PAGES_AT_ONCE)) {
    const models = await Promise.all(
      batch.map((page) => call('editor_page', readPageModel, { sessionId: doc.sessionId, page })),
    );
    for (const [i, model] of models.entries()) {
      const page = batch[i];
      if (model === undefined || page === undefined) return undefined;
      units.set(page, model.units);
    }
  }
  return units;
}

// The same preview as the panel's: one update of every unit, written as `updateOperation` writes
// a replacement.
export async function replaceDraftCandidate(
  draft: ReplaceDraft,
  doc: OpenDocument,
  call: DocumentCaller,
  updateOperation: UpdateOperation,
): Promise<DraftCandidateOrProblem | undefined> {
  const pages = await unitsOfPages(draft, doc, call);
  if (!pages) return undefined;
  const updates = draftUpdates(draft, (page) => pages.get(page) ?? []);
  if ('problem' in updates) return updates;
  const operations = numberStacking(updates.map((u) => updateOperation(u)));
  return {
    preview: {
      command: 'editor_text_preview',
      args: { sessionId: doc.sessionId, request: { operations } },
    },
    commit: 'editor_text_commit',
    kind: 'replace',
  };
}
