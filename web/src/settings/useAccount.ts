// The account as the workbench shows it: asked at start and whenever the account screen opens,
// set by a sign-in (from any screen) and by signing out. Only the newest question's answer counts.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readAuthSession, type AuthSession } from '../save/wechatSignIn';

export type AccountState =
  | { status: 'checking' }
  | { status: 'signed-in'; name: string | null }
  | { status: 'signed-out' }
  | { status: 'failed'; error: unknown };

function stateOf(session: AuthSession): AccountState {
  return session.authenticated
    ? { status: 'signed-in', name: session.account?.name ?? null }
    : { status: 'signed-out' };
}

export function useAccount() {
  const [state, setState] = useState<AccountState>({ status: 'checking' });
  const newest = useRef(0);

  // Runs `ask` and shows its session, unless a newer question or a sign-in came meanwhile.
  const settle = useCallback(async (ask: () => Promise<AuthSession>): Promise<unknown> => {
    const number = ++newest.current;
    try {
      const session = await ask();
      if (number === newest.current) setState(stateOf(session));
      return null;
    } catch (error) {
      if (number === newest.current) setState({ status: 'failed', error });
      return error;
    }
  }, []);

  const refresh = useCallback(() => {
    setState((shown) => (shown.status === 'failed' ? { status: 'checking' } : shown));
    return settle(() => invoke('auth_session', readAuthSession));
  }, [settle]);

  // Resolves with the failure of the sign-out, or null.
  const signOut = useCallback(() => settle(() => invoke('auth_logout', readAuthSession)), [settle]);

  const signedIn = useCallback((session: AuthSession) => {
    newest.current += 1;
    setState(stateOf(session));
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return { state, refresh, signOut, signedIn };
}
