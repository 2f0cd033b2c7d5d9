// Unsaved text edits, mirrored to local storage per document and revision so that they can be
// offered again when that revision is opened anew. One storage entry per document revision holds
// its drafts by text unit. Storage is the user's disk and may hold anything: what does not read
// back as drafts is removed, and a full or refusing storage never breaks editing.
import { readRecord } from '../bridge/replyReader';

export interface TextDraft {
  unitId: string;
  pageIndex: number;
  text: string;
  updatedAt: number;
}

export interface DraftStore {
  // False when the draft could not be stored (storage full or refused).
  save: (docKey: string, revisionId: string, draft: TextDraft) => boolean;
  // The revision's drafts, oldest first.
  list: (docKey: string, revisionId: string) => TextDraft[];
  remove: (docKey: string, revisionId: string, unitId: string) => void;
  clear: (docKey: string, revisionId: string) => void;
  // Carries a revision's drafts over to another revision of the same document (the document was
  // opened again as a new revision with the same content), so that they are offered there. A
  // draft already kept under the target for the same unit stays if it is newer.
  moveRevision: (docKey: string, fromRevisionId: string, toRevisionId: string) => void;
}

export const DRAFT_KEY_PREFIX = 'wendle.drafts.v1:';

// Both parts encoded, so that no document key can reach into another document's entry.
function entryKey(docKey: string, revisionId: string): string {
  return `${DRAFT_KEY_PREFIX}${encodeURIComponent(docKey)}:${encodeURIComponent(revisionId)}`;
}

function isDraft(value: unknown): value is TextDraft {
  const d = readRecord(value);
  return (
    d !== null &&
    typeof d.unitId === 'string' &&
    d.unitId !== '' &&
    Number.isSafeInteger(d.pageIndex) &&
    (d.pageIndex as number) >= 0 &&
    typeof d.text === 'string' &&
    typeof d.updatedAt === 'number' &&
    Number.isFinite(d.updatedAt)
  );
}

// The entry's readable drafts by unit and whether any were unreadable; null when the entry as a
// whole is not a list.
function parseEntry(text: string): { drafts: Map<string, TextDraft>; damaged: boolean } | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(parsed)) return null;
  const drafts = new Map<string, TextDraft>();
  for (const d of parsed.filter(isDraft)) {
    const { unitId, pageIndex, text: draftText, updatedAt } = d;
    drafts.set(unitId, { unitId, pageIndex, text: draftText, updatedAt });
  }
  return { drafts, damaged: drafts.size !== parsed.length };
}

export function createDraftStore(storage: Storage): DraftStore {
  function quietly<T>(action: () => T, otherwise: T): T {
    try {
      return action();
    } catch {
      return otherwise;
    }
  }

  function read(key: string): Map<string, TextDraft> {
    const text = quietly(() => storage.getItem(key), null);
    if (text === null) return new Map();
    const entry = parseEntry(text);
    // What cannot be read is dropped from storage; the readable drafts of a damaged entry stay.
    if (!entry) {
      quietly(() => storage.removeItem(key), undefined);
      return new Map();
    }
    if (entry.damaged) write(key, entry.drafts);
    return entry.drafts;
  }

  function write(key: string, drafts: Map<string, TextDraft>): boolean {
    return quietly(() => {
      if (drafts.size === 0) storage.removeItem(key);
      else storage.setItem(key, JSON.stringify([...drafts.values()]));
      return true;
    }, false);
  }

  return {
    save(docKey, revisionId, draft) {
      if (!isDraft(draft)) return false;
      const key = entryKey(docKey, revisionId);
      const drafts = read(key);
      drafts.set(draft.unitId, { ...draft });
      return write(key, drafts);
    },
    list(docKey, revisionId) {
      const drafts = [...read(entryKey(docKey, revisionId)).values()];
      return drafts.sort((a, b) => a.updatedAt - b.updatedAt || a.unitId.localeCompare(b.unitId));
    },
    remove(docKey, revisionId, unitId) {
      const key = entryKey(docKey, revisionId);
      const drafts = read(key);
      if (drafts.delete(unitId)) write(key, drafts);
    },
    clear(docKey, revisionId) {
      quietly(() => storage.removeItem(entryKey(docKey, revisionId)), undefined);
    },
    moveRevision(docKey, fromRevisionId, toRevisionId) {
      if (fromRevisionId === toRevisionId) return;
      const fromKey = entryKey(docKey, fromRevisionId);
      const moving = read(fromKey);
      if (moving.size === 0) return;
      const toKey = entryKey(docKey, toRevisionId);
      const drafts = read(toKey);
      for (const [unitId, d] of moving) {
        const kept = drafts.get(unitId);
        if (!kept || kept.updatedAt < d.updatedAt) drafts.set(unitId, d);
      }
      // The source goes only once the target holds the drafts: a full storage keeps them where
      // they were.
      if (write(toKey, drafts)) quietly(() => storage.removeItem(fromKey), undefined);
    },
  };
}
