// Edits not yet committed, mirrored to local storage per document and revision so that they can
// be offered again when that revision is opened anew: one storage entry per document revision
// holds its drafts of every kind by id. Storage is the user's disk and may hold anything: what
// does not read back as drafts is removed, and a full or refusing storage never breaks editing.
// Entries of the earlier form (text drafts only, "wendle.drafts.v1:") are read too, and moved to
// the present form the first time their revision is read.
import { readId, readNumber, readRecord, readText } from '../bridge/replyReader';
import { draftOnRevision, readDraft, textDraftLabel, type Draft } from './draftKinds';

export type { Draft } from './draftKinds';

export interface DraftStore {
  // False when the draft could not be stored (storage full or refused).
  save: (docKey: string, revisionId: string, draft: Draft) => boolean;
  // The revision's drafts, oldest first.
  list: (docKey: string, revisionId: string) => Draft[];
  remove: (docKey: string, revisionId: string, draftId: string) => void;
  clear: (docKey: string, revisionId: string) => void;
  // Carries a revision's drafts over to another revision of the same document (the document was
  // opened again as a new revision with the same content, or the drafts are being restored onto
  // the revision an earlier one of them made), so that they are offered there. A draft already
  // kept under the target with the same id stays if it is newer.
  moveRevision: (docKey: string, fromRevisionId: string, toRevisionId: string) => void;
}

export const DRAFT_KEY_PREFIX = 'wendle.drafts.v2:';
export const TEXT_DRAFT_KEY_PREFIX = 'wendle.drafts.v1:';

// The event the window hears when drafts arrive at a revision (`detail`: DraftsMoved): a tab that
// shows that revision already offers them.
export const DRAFTS_MOVED_EVENT = 'wendle-drafts-moved';

export interface DraftsMoved {
  docKey: string;
  revisionId: string;
}

export interface DraftStoreOptions {
  // Told when drafts arrive at a revision; by default the window hears DRAFTS_MOVED_EVENT.
  onMoved?: (moved: DraftsMoved) => void;
}

// Both parts encoded, so that no document key can reach into another document's entry.
function entryKey(prefix: string, docKey: string, revisionId: string): string {
  return `${prefix}${encodeURIComponent(docKey)}:${encodeURIComponent(revisionId)}`;
}

// A text draft of the earlier form, as a draft of the present one.
function readTextDraftV1(value: unknown): Draft | null {
  const r = readRecord(value);
  const unitId = readId(r?.unitId);
  const text = readText(r?.text);
  const updatedAt = readNumber(r?.updatedAt);
  const pageIndex = r?.pageIndex;
  if (unitId === null || text === null || updatedAt === null) return null;
  if (!Number.isSafeInteger(pageIndex) || (pageIndex as number) < 0) return null;
  return {
    kind: 'text',
    id: `text:${unitId}`,
    pageIndex: pageIndex as number,
    label: textDraftLabel(pageIndex as number, text),
    updatedAt,
    images: [],
    unitId,
    text,
    fontAssetId: null,
    fontSize: null,
    earlier: [],
    later: [],
  };
}

// The entry's readable drafts by id and whether any were unreadable; null when the entry as a
// whole is not a list.
function parseEntry(
  text: string,
  read: (value: unknown) => Draft | null,
): { drafts: Map<string, Draft>; damaged: boolean } | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(parsed)) return null;
  const drafts = new Map<string, Draft>();
  let readable = 0;
  for (const value of parsed) {
    const draft = read(value);
    if (!draft) continue;
    readable += 1;
    keepNewer(drafts, draft);
  }
  return { drafts, damaged: readable !== parsed.length };
}

// A draft of an id already held replaces it only when it is newer.
function keepNewer(drafts: Map<string, Draft>, draft: Draft): void {
  const kept = drafts.get(draft.id);
  if (!kept || kept.updatedAt < draft.updatedAt) drafts.set(draft.id, draft);
}

function windowNotice(moved: DraftsMoved): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent<DraftsMoved>(DRAFTS_MOVED_EVENT, { detail: moved }));
}

export function createDraftStore(storage: Storage, options: DraftStoreOptions = {}): DraftStore {
  const onMoved = options.onMoved ?? windowNotice;

  function quietly<T>(action: () => T, otherwise: T): T {
    try {
      return action();
    } catch {
      return otherwise;
    }
  }

  // What one stored entry holds; an entry that does not read as a list is removed, and one with
  // some unreadable drafts is written again with the others.
  function readEntry(key: string, read: (value: unknown) => Draft | null): Map<string, Draft> {
    const text = quietly(() => storage.getItem(key), null);
    if (text === null) return new Map();
    const entry = parseEntry(text, read);
    if (!entry) {
      quietly(() => storage.removeItem(key), undefined);
      return new Map();
    }
    if (entry.damaged) write(key, entry.drafts);
    return entry.drafts;
  }

  // The revision's drafts; text drafts of the earlier form join them and leave their old entry
  // once the present one holds them.
  function read(docKey: string, revisionId: string): Map<string, Draft> {
    const key = entryKey(DRAFT_KEY_PREFIX, docKey, revisionId);
    const drafts = readEntry(key, readDraft);
    const oldKey = entryKey(TEXT_DRAFT_KEY_PREFIX, docKey, revisionId);
    const old = readEntry(oldKey, readTextDraftV1);
    if (old.size === 0) return drafts;
    for (const draft of old.values()) if (!drafts.has(draft.id)) drafts.set(draft.id, draft);
    if (write(key, drafts)) quietly(() => storage.removeItem(oldKey), undefined);
    return drafts;
  }

  function write(key: string, drafts: Map<string, Draft>): boolean {
    return quietly(() => {
      if (drafts.size === 0) storage.removeItem(key);
      else storage.setItem(key, JSON.stringify([...drafts.values()]));
      return true;
    }, false);
  }

  return {
    save(docKey, revisionId, draft) {
      const checked = readDraft(draft);
      if (!checked) return false;
      const drafts = read(docKey, revisionId);
      drafts.set(checked.id, checked);
      return write(entryKey(DRAFT_KEY_PREFIX, docKey, revisionId), drafts);
    },
    list(docKey, revisionId) {
      const drafts = [...read(docKey, revisionId).values()];
      return drafts.sort((a, b) => a.updatedAt - b.updatedAt || a.id.localeCompare(b.id));
    },
    remove(docKey, revisionId, draftId) {
      const drafts = read(docKey, revisionId);
      if (drafts.delete(draftId)) write(entryKey(DRAFT_KEY_PREFIX, docKey, revisionId), drafts);
    },
    clear(docKey, revisionId) {
      quietly(() => storage.removeItem(entryKey(DRAFT_KEY_PREFIX, docKey, revisionId)), undefined);
      quietly(
        () => storage.removeItem(entryKey(TEXT_DRAFT_KEY_PREFIX, docKey, revisionId)),
        undefined,
      );
    },
    moveRevision(docKey, fromRevisionId, toRevisionId) {
      const moving = read(docKey, fromRevisionId);
      if (moving.size === 0) return;
      // A new engine may give the reopened revision the id of the lost one: the drafts stay
      // where they are and have arrived all the same.
      if (fromRevisionId === toRevisionId) {
        onMoved({ docKey, revisionId: toRevisionId });
        return;
      }
      const drafts = read(docKey, toRevisionId);
      for (const draft of moving.values()) keepNewer(drafts, draftOnRevision(draft, toRevisionId));
      // The source goes only once the target holds the drafts: a full storage keeps them where
      // they were.
      if (!write(entryKey(DRAFT_KEY_PREFIX, docKey, toRevisionId), drafts)) return;
      quietly(
        () => storage.removeItem(entryKey(DRAFT_KEY_PREFIX, docKey, fromRevisionId)),
        undefined,
      );
      onMoved({ docKey, revisionId: toRevisionId });
    },
  };
}

// The store over the web view's local storage, or none where the page may not use it.
export function localDraftStore(): DraftStore | null {
  try {
    return createDraftStore(window.localStorage);
  } catch {
    return null;
  }
}
