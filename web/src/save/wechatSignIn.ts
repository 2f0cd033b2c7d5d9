// Sign-in by WeChat QR code: ask for a ticket and its code, show the code, then ask every two
// seconds, one question at a time, whether the code has been scanned. A failed poll is shown and
// polling goes on. The server answers a ticket it no longer knows (an expired one) either as
// still pending or with "auth_request_failed"; the latter gets a fresh code, up to a few times
// in a row. Failures that no retry can mend end the sign-in with their error.
import { readBoolean, readId, readRecord, readText, type ReplyReader } from '../bridge/replyReader';
import { errorCode } from '../errors/errorCode';

export interface WechatStart {
  ticket: string;
  qrcode: string;
}

// The signed-in account, as far as the screens show it.
export interface Account {
  name: string | null;
}

// The account session, as auth_session, the poll and auth_logout answer it: authenticated once
// the code has been scanned and accepted, with the account it signed in (the shell leaves the
// account out, or null, when nobody is signed in).
export interface AuthSession {
  authenticated: boolean;
  account?: Account | null;
}

export const readWechatStart: ReplyReader<WechatStart> = (reply) => {
  const r = readRecord(reply);
  const ticket = readId(r?.ticket);
  const qrcode = readText(r?.qrcode);
  if (ticket === null || qrcode === null) return undefined;
  return { ticket, qrcode };
};

export const readAuthSession: ReplyReader<AuthSession> = (reply) => {
  const r = readRecord(reply);
  const authenticated = readBoolean(r?.authenticated);
  if (authenticated === null) return undefined;
  const account = readRecord(r?.account);
  // A blank name is no name.
  const name = readText(account?.name)?.trim() ?? '';
  return { authenticated, account: account ? { name: name === '' ? null : name } : null };
};

export interface WechatSignInDeps {
  start: () => Promise<WechatStart>;
  poll: (ticket: string) => Promise<AuthSession>;
  onCode: (qrcodeDataUrl: string) => void;
  sleep: (ms: number) => Promise<void>;
  signal: AbortSignal;
  // Each failed poll, for the panel to show; polling goes on.
  onError?: (error: unknown) => void;
}

export const POLL_INTERVAL_MS = 2000;
// Fresh codes asked for in a row without one poll answering "pending" in between.
export const MAX_CODE_REFRESHES = 3;

const TICKET_UNKNOWN = 'auth_request_failed';
const HOPELESS = new Set(['auth_configuration_invalid', 'auth_storage_unavailable']);

// The rejection of an abandoned sign-in, told apart from every failure of a step.
class Aborted extends Error {}

// Resolves with the session the accepted code gave, or null when the sign-in was abandoned.
export async function runWechatSignIn(deps: WechatSignInDeps): Promise<AuthSession | null> {
  const { signal } = deps;
  const aborted = new Promise<never>((_, reject) => {
    if (signal.aborted) reject(new Aborted());
    signal.addEventListener('abort', () => reject(new Aborted()), { once: true });
  });
  aborted.catch(() => {
    // Seen by the step it races; nobody else waits for it.
  });
  // Waits for `step` unless the sign-in is abandoned first.
  const unlessAborted = <T>(step: Promise<T>): Promise<T> => Promise.race([step, aborted]);

  try {
    let ticket = await newCode(deps, unlessAborted);
    let refreshes = 0;
    for (;;) {
      await unlessAborted(deps.sleep(POLL_INTERVAL_MS));
      let reply: AuthSession;
      try {
        reply = await unlessAborted(deps.poll(ticket));
      } catch (error) {
        if (error instanceof Aborted) throw error;
        const code = errorCode(error);
        if (code !== null && HOPELESS.has(code)) throw error;
        deps.onError?.(error);
        if (code === TICKET_UNKNOWN) {
          refreshes += 1;
          if (refreshes > MAX_CODE_REFRESHES) throw error;
          ticket = await newCode(deps, unlessAborted);
        }
        continue;
      }
      if (reply.authenticated) return reply;
      refreshes = 0;
    }
  } catch (error) {
    if (error instanceof Aborted) return null;
    throw error;
  }
}

async function newCode(
  deps: WechatSignInDeps,
  unlessAborted: <T>(step: Promise<T>) => Promise<T>,
): Promise<string> {
  const { ticket, qrcode } = await unlessAborted(deps.start());
  deps.onCode(qrcode);
  return ticket;
}
