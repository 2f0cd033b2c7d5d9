// The WeChat QR sign-in, wherever it is asked for: before a save while signed out, or from the
// account screen. One runs at a time and the one sign-in dialog shows it; asking again while one
// runs joins it. Resolves with the session the sign-in gave, or null when the user gave up.
import { useCallback, useRef, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { errorMessage } from '../../errors/messages';
import {
  readAuthSession,
  readWechatStart,
  runWechatSignIn,
  type AuthSession,
} from '../../save/wechatSignIn';

// Why the sign-in is shown: the dialog says what follows it.
export type SignInPurpose = 'save' | 'account';

export interface SignInView {
  purpose: SignInPurpose;
  qrcode: string | null;
  // The last failed poll; polling goes on.
  error: string | null;
}

const sleep = (ms: number) => new Promise<void>((resolve) => window.setTimeout(resolve, ms));

export function useSignIn(onSignedIn: (session: AuthSession) => void) {
  const [view, setView] = useState<SignInView | null>(null);
  const running = useRef<{ abort: AbortController; done: Promise<AuthSession | null> } | null>(
    null,
  );
  const latest = useRef(onSignedIn);
  latest.current = onSignedIn;

  const signIn = useCallback((purpose: SignInPurpose): Promise<AuthSession | null> => {
    if (running.current) return running.current.done;
    const abort = new AbortController();
    setView({ purpose, qrcode: null, error: null });
    const done = runWechatSignIn({
      start: () => invoke('auth_wechat_start', readWechatStart),
      poll: (ticket) => invoke('auth_wechat_poll', readAuthSession, { ticket }),
      onCode: (qrcode) => setView({ purpose, qrcode, error: null }),
      onError: (error) =>
        setView((shown) => ({
          purpose,
          qrcode: shown?.qrcode ?? null,
          error: errorMessage(error),
        })),
      sleep,
      signal: abort.signal,
    })
      .then((session) => {
        if (session) latest.current(session);
        return session;
      })
      .finally(() => {
        running.current = null;
        setView(null);
      });
    running.current = { abort, done };
    return done;
  }, []);

  const cancel = useCallback(() => running.current?.abort.abort(), []);

  return { signIn, view, cancel };
}
