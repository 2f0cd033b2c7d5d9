// The account, the QR sign-in that sets it, and the gate every write of a file passes: writing
// files needs an account, so signed out, the sign-in comes first.
import { useCallback } from 'react';
import { invoke } from '../../bridge/bridge';
import { readAuthSession } from '../../save/wechatSignIn';
import { useAccount } from '../../settings/useAccount';
import { useSignIn } from './useSignIn';

export function useAccountGate(onError: (error: unknown) => void) {
  const account = useAccount();
  const signIn = useSignIn(account.signedIn);
  // Whether the account is signed in now, once the sign-in asked for ends when it was not.
  const ensureSignedIn = useCallback(async () => {
    try {
      if ((await invoke('auth_session', readAuthSession)).authenticated) return true;
    } catch (error) {
      onError(error);
      return false;
    }
    return (await signIn.signIn('account')) !== null;
  }, [onError, signIn]);
  return { account, signIn, ensureSignedIn };
}
