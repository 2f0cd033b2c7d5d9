import { describe, expect, it } from 'vitest';
import { CommandError } from '../bridge/bridge';
import { saveWithSignIn } from './saveFlow';

interface Script {
  session: (boolean | Error)[];
  signIn: (boolean | Error)[];
  save: (string | Error)[];
  choose?: (boolean | Error)[];
}

// Runs the flow against scripted answers and records the order of the calls.
async function runSaveScript(script: Script) {
  const calls: string[] = [];
  const next =
    <T>(name: string, answers: (T | Error)[]) =>
    async () => {
      calls.push(name);
      const answer = answers.shift();
      if (answer === undefined) throw new Error(`${name} called more often than scripted`);
      if (answer instanceof Error) throw answer;
      return answer;
    };
  const outcome = await saveWithSignIn({
    isSignedIn: next('session', script.session),
    signIn: next('signIn', script.signIn),
    save: next('save', script.save),
    chooseDestination: script.choose ? next('choose', script.choose) : undefined,
  });
  return { outcome, calls };
}

const signedOut = new CommandError('editor_save_pdf', 'auth_required');
const networkDown = new CommandError('auth_session', 'auth_network_failed');
const writeFailed = new CommandError('editor_save_pdf', 'editor_export_write_failed');

describe('save after sign-in', () => {
  it.each([
    [
      'signed in',
      { session: [true], signIn: [], save: ['ok'] },
      { status: 'saved', result: 'ok' },
      ['session', 'save'],
    ],
    [
      'signed out, then signed in',
      { session: [false], signIn: [true], save: ['ok'] },
      { status: 'saved', result: 'ok' },
      ['session', 'signIn', 'save'],
    ],
    [
      'the check answering auth_required',
      { session: [signedOut], signIn: [true], save: ['ok'] },
      { status: 'saved', result: 'ok' },
      ['session', 'signIn', 'save'],
    ],
    [
      'sign-in cancelled',
      { session: [false], signIn: [false], save: [] },
      { status: 'cancelled', reason: 'sign-in' },
      ['session', 'signIn'],
    ],
    [
      'the check failing otherwise',
      { session: [networkDown], signIn: [], save: [] },
      { status: 'failed', error: networkDown },
      ['session'],
    ],
    [
      'sign-in failing',
      { session: [false], signIn: [networkDown], save: [] },
      { status: 'failed', error: networkDown },
      ['session', 'signIn'],
    ],
    [
      'the save failing',
      { session: [true], signIn: [], save: [writeFailed] },
      { status: 'failed', error: writeFailed },
      ['session', 'save'],
    ],
    [
      'the session ending before the save',
      { session: [true], signIn: [true], save: [signedOut, 'ok'] },
      { status: 'saved', result: 'ok' },
      ['session', 'save', 'signIn', 'save'],
    ],
    [
      'the session ending before the save, sign-in cancelled',
      { session: [true], signIn: [false], save: [signedOut] },
      { status: 'cancelled', reason: 'sign-in' },
      ['session', 'save', 'signIn'],
    ],
    [
      'signed out again right after signing in',
      { session: [false], signIn: [true], save: [signedOut] },
      { status: 'failed', error: signedOut },
      ['session', 'signIn', 'save'],
    ],
    [
      'signed out, saving as a new file: sign-in comes before the save dialog',
      { session: [false], signIn: [true], choose: [true], save: ['ok'] },
      { status: 'saved', result: 'ok' },
      ['session', 'signIn', 'choose', 'save'],
    ],
    [
      'the save dialog cancelled',
      { session: [true], signIn: [], choose: [false], save: [] },
      { status: 'cancelled', reason: 'destination' },
      ['session', 'choose'],
    ],
    [
      'the session ending before a save as: the file is not asked for again',
      { session: [true], signIn: [true], choose: [true], save: [signedOut, 'ok'] },
      { status: 'saved', result: 'ok' },
      ['session', 'choose', 'save', 'signIn', 'save'],
    ],
  ])('%s', async (_name, script, outcome, calls) => {
    const run = await runSaveScript(script);
    expect(run.outcome).toEqual(outcome);
    expect(run.calls).toEqual(calls);
  });
});
