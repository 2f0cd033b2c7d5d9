// Saving needs a signed-in account. The session is checked before every save; when nobody is
// signed in, sign-in is offered and the save goes on once it succeeds. A save that finds the
// account signed out after all (the session ended between the check and the save) signs in and
// tries once more. Where the save goes is asked only once sign-in is settled, so a signed-out
// user meets the sign-in first and then the save dialog.
import { errorCode } from '../errors/errorCode';

export type SaveOutcome =
  | { status: 'saved'; result: unknown }
  | { status: 'cancelled'; reason: 'sign-in' | 'destination' }
  | { status: 'failed'; error: unknown };

export interface SaveDeps {
  isSignedIn: () => Promise<boolean>;
  // True once signed in; false when the user gave up.
  signIn: () => Promise<boolean>;
  // Asks where the save goes, once, after sign-in; false when the user gives up. Saves to a
  // known file need none.
  chooseDestination?: () => Promise<boolean>;
  save: () => Promise<unknown>;
}

// The one failure that means "nobody is signed in"; every other failure of the session check
// (storage, network, configuration) is a failure, not a reason to ask the user to sign in.
const SIGNED_OUT = 'auth_required';

function meansSignedOut(error: unknown): boolean {
  return errorCode(error) === SIGNED_OUT;
}

type Step<T> = { ok: true; value: T } | { ok: false; error: unknown };

async function attempt<T>(action: () => Promise<T>): Promise<Step<T>> {
  try {
    return { ok: true, value: await action() };
  } catch (error) {
    return { ok: false, error };
  }
}

export async function saveWithSignIn(deps: SaveDeps): Promise<SaveOutcome> {
  const check = await attempt(() => deps.isSignedIn());
  if (!check.ok && !meansSignedOut(check.error)) return { status: 'failed', error: check.error };
  let signedInHere = false;
  if (!check.ok || !check.value) {
    const signIn = await attempt(() => deps.signIn());
    if (!signIn.ok) return { status: 'failed', error: signIn.error };
    if (!signIn.value) return { status: 'cancelled', reason: 'sign-in' };
    signedInHere = true;
  }
  const { chooseDestination } = deps;
  if (chooseDestination) {
    const chosen = await attempt(chooseDestination);
    if (!chosen.ok) return { status: 'failed', error: chosen.error };
    if (!chosen.value) return { status: 'cancelled', reason: 'destination' };
  }

  const saved = await attempt(() => deps.save());
  if (saved.ok) return { status: 'saved', result: saved.value };
  if (signedInHere || !meansSignedOut(saved.error)) return { status: 'failed', error: saved.error };

  const again = await attempt(() => deps.signIn());
  if (!again.ok) return { status: 'failed', error: again.error };
  if (!again.value) return { status: 'cancelled', reason: 'sign-in' };
  const retried = await attempt(() => deps.save());
  return retried.ok
    ? { status: 'saved', result: retried.value }
    : { status: 'failed', error: retried.error };
}
