// A document call settled into one value a panel can switch on: the answer, the error, or
// nothing at all when the answer was for a revision the document has left (it is dropped).
import { errorCode } from '../errors/errorCode';

export type Outcome<T> = { ok: true; value: T } | { ok: false; error: unknown } | null;

export async function outcomeOf<T>(pending: Promise<T | undefined>): Promise<Outcome<T>> {
  try {
    const value = await pending;
    return value === undefined ? null : { ok: true, value };
  } catch (error) {
    return { ok: false, error };
  }
}

// A listing read under a source revision the page has since left: it must be read again.
export function isStaleListing(error: unknown): boolean {
  return errorCode(error) === 'editor_revision_conflict';
}
