import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { quietLatest } from './quietLatest';

describe('quiet latest', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('runs only the last of quick asks, the quiet counted from it', async () => {
    const delivered: string[] = [];
    const runs: string[] = [];
    const quiet = quietLatest<string>(300, (a) => delivered.push(a));
    for (const text of ['a', 'ab', 'abc']) {
      quiet.ask(async () => {
        runs.push(text);
        return text;
      });
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(runs).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(runs).toEqual(['abc']);
    expect(delivered).toEqual(['abc']);
  });

  it('drops an answer that comes back after a newer ask or after cancelling', async () => {
    const delivered: string[] = [];
    const quiet = quietLatest<string>(300, (a) => delivered.push(a));
    const slow = (text: string, ms: number) => () =>
      new Promise<string>((resolve) => setTimeout(() => resolve(text), ms));
    quiet.ask(slow('old', 1000));
    await vi.advanceTimersByTimeAsync(400);
    quiet.ask(slow('new', 10));
    await vi.advanceTimersByTimeAsync(2000);
    expect(delivered).toEqual(['new']);

    quiet.ask(slow('gone', 10));
    await vi.advanceTimersByTimeAsync(305);
    quiet.cancel();
    await vi.advanceTimersByTimeAsync(100);
    expect(delivered).toEqual(['new']);
  });
});
