import { describe, expect, it } from 'vitest';
import { CommandError } from '../bridge/bridge';
import {
  MAX_CODE_REFRESHES,
  POLL_INTERVAL_MS,
  readAuthSession,
  runWechatSignIn,
  type AuthSession,
} from './wechatSignIn';

const pending: AuthSession = { authenticated: false };
const signedIn: AuthSession = { authenticated: true };
const fail = (code: string) => new CommandError('auth_wechat_poll', code);

// Runs the loop against scripted poll answers; `abortAfterPolls` aborts once that many polls ran.
interface WechatScriptOptions {
  abortAfterPolls?: number;
  starts?: Error[];
}

function runWechatScript(polls: (AuthSession | Error)[], options: WechatScriptOptions = {}) {
  const log: string[] = [];
  const controller = new AbortController();
  let tickets = 0;
  let inFlight = 0;
  let pollCount = 0;
  const run = runWechatSignIn({
    async start() {
      const failure = options.starts?.shift();
      if (failure) throw failure;
      tickets += 1;
      return { ticket: `t${tickets}`, qrcode: `data:image/png;base64,Q${tickets}` };
    },
    async poll(ticket) {
      expect(inFlight).toBe(0);
      inFlight += 1;
      await Promise.resolve();
      inFlight -= 1;
      log.push(`poll ${ticket}`);
      pollCount += 1;
      const answer = polls.shift() ?? pending;
      if (pollCount === options.abortAfterPolls) controller.abort();
      if (answer instanceof Error) throw answer;
      return answer;
    },
    onCode: (code) => log.push(`code ${code.slice(-2)}`),
    onError: (error) => log.push(`error ${(error as CommandError).code}`),
    sleep: async (ms) => {
      expect(ms).toBe(POLL_INTERVAL_MS);
    },
    signal: controller.signal,
  });
  return { run, log, controller };
}

describe('WeChat sign-in', () => {
  it('shows the code and polls until the login', async () => {
    const { run, log } = runWechatScript([pending, pending, signedIn]);
    await expect(run).resolves.toBe(signedIn);
    expect(log).toEqual(['code Q1', 'poll t1', 'poll t1', 'poll t1']);
  });

  it('shows a failed poll and goes on polling', async () => {
    const failures = [fail('auth_network_failed'), fail('auth_storage_write_failed')];
    const { run, log } = runWechatScript([...failures, signedIn]);
    await expect(run).resolves.toBe(signedIn);
    expect(log).toEqual([
      'code Q1',
      'poll t1',
      'error auth_network_failed',
      'poll t1',
      'error auth_storage_write_failed',
      'poll t1',
    ]);
  });

  it('takes a fresh code when the server no longer knows the ticket', async () => {
    const { run, log } = runWechatScript([pending, fail('auth_request_failed'), signedIn]);
    await expect(run).resolves.toBe(signedIn);
    expect(log).toEqual([
      'code Q1',
      'poll t1',
      'poll t1',
      'error auth_request_failed',
      'code Q2',
      'poll t2',
    ]);
  });

  it('gives up when fresh codes keep being refused', async () => {
    const refusals = Array.from({ length: MAX_CODE_REFRESHES + 1 }, () =>
      fail('auth_request_failed'),
    );
    const { run, log } = runWechatScript(refusals);
    await expect(run).rejects.toMatchObject({ code: 'auth_request_failed' });
    expect(log.filter((l) => l.startsWith('code'))).toHaveLength(MAX_CODE_REFRESHES + 1);
  });

  const hopeless = [['auth_configuration_invalid'], ['auth_storage_unavailable']];
  it.each(hopeless)('ends with %s', async (code) => {
    const { run, log } = runWechatScript([pending, fail(code)]);
    await expect(run).rejects.toMatchObject({ code });
    expect(log).toEqual(['code Q1', 'poll t1', 'poll t1']);
  });

  it('ends with the error when no code can be had', async () => {
    const { run, log } = runWechatScript([], { starts: [fail('auth_network_failed')] });
    await expect(run).rejects.toMatchObject({ code: 'auth_network_failed' });
    expect(log).toEqual([]);
  });

  it('answers false once aborted, even when the abort comes mid-poll', async () => {
    const { run, log } = runWechatScript([pending, signedIn], { abortAfterPolls: 2 });
    await expect(run).resolves.toBeNull();
    expect(log).toEqual(['code Q1', 'poll t1', 'poll t1']);
  });

  it('stops waiting when aborted during the pause', async () => {
    const controller = new AbortController();
    const polls: string[] = [];
    const run = runWechatSignIn({
      start: async () => ({ ticket: 't', qrcode: 'q' }),
      poll: async (ticket) => {
        polls.push(ticket);
        return pending;
      },
      onCode: () => controller.abort(),
      sleep: () => new Promise(() => {}),
      signal: controller.signal,
    });
    await expect(run).resolves.toBeNull();
    expect(polls).toEqual([]);
  });
});

describe('readAuthSession', () => {
  it.each([
    [{ authenticated: true, account: { id: 7, name: ' 李雷 ' } }, { name: '李雷' }],
    [{ authenticated: true, account: { id: 7, name: '' } }, { name: null }],
    [{ authenticated: true, account: [7, 'x'] }, null],
    [{ authenticated: false, account: null }, null],
    [{ authenticated: false }, null],
  ])('reads %j with the account %j', (reply, account) => {
    expect(readAuthSession(reply)?.account).toEqual(account);
  });

  it('refuses a session that does not say whether it is signed in', () => {
    expect(readAuthSession({ authenticated: 'yes' })).toBeUndefined();
    expect(readAuthSession(null)).toBeUndefined();
  });
});
