import { describe, expect, it } from 'vitest';

import { createDocumentCache } from './documentCache';

// A cache whose timers run only when the test says, and whose documents record their fate.
function cacheFixture() {
  const timers: (() => void)[] = [];
  const cache = createDocumentCache<string>({
    schedule: (run) => timers.push(run) - 1,
    cancel: (handle) => {
      timers[handle as number] = () => {};
    },
    graceMs: 1000,
  });
  const opened: string[] = [];
  const destroyed: string[] = [];
  const opener =
    (key: string, result: Promise<string> = Promise.resolve(key)) =>
    () => {
      opened.push(key);
      return { promise: result, destroy: () => destroyed.push(key) };
    };
  const runTimers = () => timers.splice(0).forEach((run) => run());
  return { cache, opened, destroyed, opener, runTimers };
}

describe('document cache', () => {
  it('opens a source once for all its views and destroys it after the last lets go', async () => {
    const { cache, opened, destroyed, opener, runTimers } = cacheFixture();
    const pages = cache.acquire('a', opener('a'));
    const thumbs = cache.acquire('a', opener('a'));
    expect(await thumbs.promise).toBe('a');
    expect(opened).toEqual(['a']);
    pages.release();
    pages.release(); // a second release of one hold changes nothing
    runTimers();
    expect(destroyed).toEqual([]);
    thumbs.release();
    expect(destroyed).toEqual([]); // still within its grace
    runTimers();
    expect(destroyed).toEqual(['a']);
    expect(cache.openKeys()).toEqual([]);
  });

  it('reuses a document taken again within its grace', () => {
    const { cache, opened, destroyed, opener, runTimers } = cacheFixture();
    cache.acquire('a', opener('a')).release();
    const again = cache.acquire('a', opener('a'));
    runTimers();
    expect(opened).toEqual(['a']);
    expect(destroyed).toEqual([]);
    again.release();
    runTimers();
    expect(destroyed).toEqual(['a']);
  });

  it('forgets a document that failed to open or broke, so the next view opens it again', async () => {
    const { cache, opened, destroyed, opener } = cacheFixture();
    const failing = cache.acquire(
      'a',
      opener('a', Promise.reject(new Error('editor_session_not_found'))),
    );
    await expect(failing.promise).rejects.toThrow();
    await Promise.resolve();
    expect(cache.openKeys()).toEqual([]);
    cache.acquire('a', opener('a'));
    expect(opened).toEqual(['a', 'a']);

    let breakIt: (e: unknown) => void = () => {};
    const broken = new Promise<unknown>((resolve) => (breakIt = resolve));
    cache.acquire('b', () => ({
      promise: Promise.resolve('b'),
      destroy: () => destroyed.push('b'),
      broken,
    }));
    breakIt(new Error('sidecar_instance_changed'));
    await broken;
    await Promise.resolve();
    expect(destroyed).toContain('b');
    expect(cache.openKeys()).toEqual(['a']);
  });
});
