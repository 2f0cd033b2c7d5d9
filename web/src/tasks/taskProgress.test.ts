import { describe, expect, it } from 'vitest';
import { dropEndedTasks, interruptTasks, reduceTaskEvent, type TaskMap } from './taskProgress';

// Events as the shell builds them: every key of the kind present.
type TaskExtra = Record<string, unknown>;

function taskEvent(kind: string, sequence: number, state: number, extra: TaskExtra = {}) {
  const common = {
    instanceId: 'i1',
    sessionId: 's1',
    artifactRevisionId: 'r1',
    taskId: 't1',
    requestId: 'q1',
    sequence,
    state,
    kind,
  };
  if (kind === 'watch-error') {
    return { ...common, conversionTaskId: '', error: 'sidecar_task_stream_incomplete', ...extra };
  }
  const progress = { stage: 'parsing', conversion: null };
  if (kind === 'snapshot') return { ...common, text: '', ...progress, ...extra };
  return { ...common, afterSequence: sequence - 1, textDelta: '', ...progress, ...extra };
}

function replay(events: unknown[], start: TaskMap = {}): TaskMap {
  return events.reduce<TaskMap>((tasks, e, i) => reduceTaskEvent(tasks, e, 1000 + i), start);
}

describe('task progress', () => {
  it('follows a task from snapshot through deltas to its end', () => {
    const tasks = replay([
      taskEvent('snapshot', 1, 1, { text: 'He', stage: null }),
      taskEvent('delta', 2, 2, { textDelta: 'llo', stage: 'parsing' }),
      taskEvent('delta', 3, 2, { textDelta: '!', stage: 'writing' }),
      taskEvent('delta', 4, 4, { stage: 'writing' }),
    ]);
    expect(Object.values(tasks)).toMatchObject([
      {
        taskId: 't1',
        state: 'completed',
        stage: 'writing',
        text: 'Hello!',
        textComplete: true,
        endedAt: 1003,
      },
    ]);
  });

  it.each([
    [2, 'running', null],
    [3, 'cancelling', null],
    [5, 'failed', 1001],
    [6, 'cancelled', 1001],
    [0, 'unknown', 1001],
    [99, 'unknown', 1001],
  ])('reads state %i as %s (ended at %s)', (state, name, endedAt) => {
    const tasks = replay([taskEvent('snapshot', 1, 1), taskEvent('delta', 2, state)]);
    expect(Object.values(tasks)[0]).toMatchObject({ state: name, endedAt });
  });

  it('ignores stale and malformed events, and marks text with a gap', () => {
    const start = replay([taskEvent('snapshot', 5, 2, { text: 'abc' })]);
    expect(reduceTaskEvent(start, taskEvent('delta', 5, 4), 0)).toBe(start);
    expect(reduceTaskEvent(start, taskEvent('snapshot', 3, 4), 0)).toBe(start);
    const junks = [null, 'x', { kind: 'snapshot' }, { ...taskEvent('delta', 6, 2), kind: 'other' }];
    for (const junk of junks) {
      expect(reduceTaskEvent(start, junk, 0)).toBe(start);
    }
    const late = taskEvent('delta', 9, 2, { afterSequence: 7, textDelta: 'z' });
    const gap = reduceTaskEvent(start, late, 0);
    expect(Object.values(gap)[0]).toMatchObject({ text: 'abc', textComplete: false, sequence: 9 });
  });

  it('ends a task whose watch failed, and keeps tasks of other instances apart', () => {
    const tasks = replay([
      taskEvent('snapshot', 1, 2),
      taskEvent('snapshot', 1, 2, { instanceId: 'i2' }),
      taskEvent('watch-error', 1, 2),
    ]);
    const byInstance = Object.fromEntries(Object.values(tasks).map((t) => [t.instanceId, t]));
    const failed = { watchError: 'sidecar_task_stream_incomplete', endedAt: 1002 };
    expect(byInstance.i1).toMatchObject(failed);
    expect(byInstance.i2).toMatchObject({ state: 'running', endedAt: null });
  });

  it('drops ended tasks after they linger', () => {
    const tasks = replay([
      taskEvent('snapshot', 1, 2),
      taskEvent('snapshot', 1, 4, { taskId: 't2' }),
    ]);
    expect(dropEndedTasks(tasks, 1001 + 3999)).toBe(tasks);
    expect(Object.values(dropEndedTasks(tasks, 1001 + 4000)).map((t) => t.taskId)).toEqual(['t1']);
    // The next event lets it go as well.
    const later = reduceTaskEvent(tasks, taskEvent('delta', 2, 2), 1001 + 4000);
    expect(Object.values(later).map((t) => [t.taskId, t.sequence])).toEqual([['t1', 2]]);
  });

  it('ends the running tasks of an engine that was replaced, which linger and then go', () => {
    const tasks = replay([
      taskEvent('snapshot', 1, 1),
      taskEvent('snapshot', 1, 2, { taskId: 't2' }),
      taskEvent('snapshot', 1, 4, { taskId: 't3' }),
      taskEvent('snapshot', 1, 2, { taskId: 't4' }),
      taskEvent('watch-error', 2, 2, { taskId: 't4' }),
    ]);
    const after = interruptTasks(tasks, 1005);
    const byId = Object.fromEntries(Object.values(after).map((t) => [t.taskId, t]));
    expect(byId.t1).toMatchObject({ state: 'interrupted', endedAt: 1005 });
    expect(byId.t2).toMatchObject({ state: 'interrupted', endedAt: 1005 });
    expect(byId.t4).toMatchObject({ state: 'interrupted', endedAt: 1005 });
    expect(byId.t3).toEqual(tasks[Object.keys(tasks)[2] ?? '']);
    expect(interruptTasks(after, 1006)).toBe(after);
    // Whatever still arrives of them is of an engine that is gone.
    expect(reduceTaskEvent(after, taskEvent('delta', 2, 2), 1006)).toEqual(after);
    expect(reduceTaskEvent(after, taskEvent('watch-error', 2, 2), 1006)).toEqual(after);
    expect(dropEndedTasks(after, 1005 + 4000)).toEqual({});
  });
});
