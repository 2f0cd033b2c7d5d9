// The edit journals of the open documents, kept in the web view's local storage beside the drafts
// so that a program that ended without a word (a crash, a kill, a power loss) loses no committed
// edit: the next run offers them when that file is opened again, and a blank document's at its
// start. Each run writes under its own id (kept in session storage, which a page loaded anew in
// the same run keeps and a new run does not), so that what a run finds under another id is what
// an earlier run left. Storage is the user's and may hold anything: what does not read back is
// ignored, and a full or refusing storage never breaks editing.
import { readId, readRecord, readText } from '../../bridge/replyReader';
import { readOpenedFile, type OpenedFile } from '../session/documentSession';
import { readJournal, storedJournal, type EditJournal } from '../session/editJournal';

export const RECOVERY_KEY_PREFIX = 'wendle.recovery.v1:';
export const RUN_ID_KEY = 'wendle.run.v1';

export interface RecoveryRecord {
  // The document's key (its file's path, or a blank document's first session) and name.
  docKey: string;
  fileName: string;
  path: string | null;
  // The file as it was opened: the edits were made on that content.
  file: OpenedFile | null;
  journal: EditJournal;
}

// A record an earlier run left, under its storage key.
export interface LeftRecord {
  key: string;
  record: RecoveryRecord;
}

function readRecoveryRecord(text: string | null): RecoveryRecord | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text ?? 'null');
  } catch {
    return null;
  }
  const r = readRecord(parsed);
  const docKey = readId(r?.docKey);
  const fileName = readText(r?.fileName);
  const journal = readJournal(r?.journal);
  const path = r?.path === null ? null : readText(r?.path);
  const file = r?.file === null ? null : readOpenedFile(r?.file);
  if (docKey === null || fileName === null || !journal || journal.entries.length === 0) return null;
  if ((path === null) !== (r?.path === null) || (file === null) !== (r?.file === null)) return null;
  return { docKey, fileName, path, file, journal };
}

function runIdOf(session: Storage | null): string {
  try {
    const kept = session?.getItem(RUN_ID_KEY);
    if (kept) return kept;
    const made = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
    session?.setItem(RUN_ID_KEY, made);
    return made;
  } catch {
    return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  }
}

export function createJournalRecovery(local: Storage | null, session: Storage | null) {
  const runId = runIdOf(session);
  const own = `${RECOVERY_KEY_PREFIX}${encodeURIComponent(runId)}:`;
  const quietly = (action: () => void) => {
    try {
      action();
    } catch {
      // Kept only against a crash: editing goes on without it.
    }
  };

  // What earlier runs left, read once before this run writes anything.
  let left: LeftRecord[] = [];
  quietly(() => {
    for (let i = 0; local && i < local.length; i += 1) {
      const key = local.key(i);
      if (!key?.startsWith(RECOVERY_KEY_PREFIX) || key.startsWith(own)) continue;
      const record = readRecoveryRecord(local.getItem(key));
      if (record) left.push({ key, record });
    }
  });
  const written = new Set<string>();

  return {
    // The edits an earlier run left of the file at `path`, whatever it holds now.
    leftFor: (path: string): LeftRecord | null =>
      left.filter((l) => l.record.path === path).at(-1) ?? null,
    // The blank documents' edits earlier runs left.
    leftBlanks: (): LeftRecord[] => left.filter((l) => l.record.path === null),
    // An earlier run's edits were restored or let go: they are not offered again.
    forget(key: string): void {
      left = left.filter((l) => l.key !== key);
      quietly(() => local?.removeItem(key));
    },
    // This run's documents now: each one with edits is written, the others' records go.
    keep(records: ReadonlyMap<string, RecoveryRecord>): void {
      for (const [tabKey, record] of records) {
        const key = own + encodeURIComponent(tabKey);
        const stored = { ...record, journal: storedJournal(record.journal) };
        quietly(() => local?.setItem(key, JSON.stringify(stored)));
        written.add(key);
      }
      const now = new Set([...records.keys()].map((k) => own + encodeURIComponent(k)));
      for (const key of written) {
        if (now.has(key)) continue;
        quietly(() => local?.removeItem(key));
        written.delete(key);
      }
    },
  };
}

export type JournalRecovery = ReturnType<typeof createJournalRecovery>;

export function localJournalRecovery(): JournalRecovery {
  const storage = (get: () => Storage) => {
    try {
      return get();
    } catch {
      return null;
    }
  };
  return createJournalRecovery(
    storage(() => window.localStorage),
    storage(() => window.sessionStorage),
  );
}

// Whether the file opened now (`file`, of `size` bytes as the engine read it) is still the
// content `journal`'s edits were made on. A journal that knows the content it started from holds
// only for the same content, never for a file the shell could not read; one that does not (a blank
// document, one saved over its file) holds for a file of the size it knew, or any.
export function sameBaseFile(
  journal: EditJournal,
  file: OpenedFile | null | undefined,
  size: number,
): boolean {
  if (journal.baseFile) return file?.sha256 === journal.baseFile.sha256;
  return journal.baseFileSize === null || journal.baseFileSize === size;
}
