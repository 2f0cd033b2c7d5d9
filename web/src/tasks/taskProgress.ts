// Follows the engine's long-running tasks through the shell's "sidecar-task" events: a whole
// "snapshot", a "delta" since the watch's previous event, or the "watch-error" of a watch that
// failed. The reducer keeps one entry per task with its state, stage and text; a task that has
// ended stays a few seconds with its final state, then goes (at the next event, or when the
// caller's timer runs dropEndedTasks).
import { readOneOf, readRecord, readText } from '../bridge/replyReader';

export type TaskStateName =
  | 'queued'
  | 'running'
  | 'cancelling'
  | 'completed'
  | 'failed'
  | 'cancelled'
  // No state, or a number this front end does not know: neither active nor a success.
  | 'unknown'
  // The engine that ran it was replaced: it runs no more and no event of it will come.
  | 'interrupted';

export interface TaskProgress {
  key: string;
  instanceId: string;
  taskId: string;
  sessionId: string | null;
  artifactRevisionId: string | null;
  requestId: string;
  sequence: number;
  state: TaskStateName;
  stage: string | null;
  text: string;
  // False once a delta arrived that did not follow on the text held here.
  textComplete: boolean;
  conversion: unknown;
  // The failure of the watch, when it stopped following the task.
  watchError: string | null;
  // The share done, 0 to 1; null while the engine reports none (its events carry only a stage).
  progress: number | null;
  // When the task was seen to end (ms, from the caller's clock); null while it runs.
  endedAt: number | null;
}

// Keyed by instance and task id (task ids are the engine instance's own).
export type TaskMap = Readonly<Record<string, TaskProgress>>;

// How long an ended task stays to show its final state.
export const ENDED_TASK_LINGER_MS = 4000;

const STATE_NAMES: Record<number, TaskStateName> = {
  1: 'queued',
  2: 'running',
  3: 'cancelling',
  4: 'completed',
  5: 'failed',
  6: 'cancelled',
};

const ACTIVE: ReadonlySet<TaskStateName> = new Set(['queued', 'running', 'cancelling']);

export function isTaskActive(task: TaskProgress): boolean {
  return task.endedAt === null;
}

const EVENT_KINDS = ['snapshot', 'delta', 'watch-error'] as const;

interface TaskEvent {
  kind: (typeof EVENT_KINDS)[number];
  instanceId: string;
  taskId: string;
  sessionId: string | null;
  artifactRevisionId: string | null;
  requestId: string;
  sequence: number;
  state: TaskStateName;
  stage: string | null;
  text: string | null;
  afterSequence: number | null;
  textDelta: string | null;
  conversion: unknown;
  error: string | null;
}

const count = (v: unknown): number | null =>
  typeof v === 'number' && Number.isSafeInteger(v) && v >= 0 ? v : null;

// The event as far as it can be trusted, or null when it is not a task event at all.
function readEvent(payload: unknown): TaskEvent | null {
  const p = readRecord(payload);
  if (!p) return null;
  const kind = readOneOf(p.kind, EVENT_KINDS);
  if (kind === null) return null;
  const instanceId = readText(p.instanceId);
  const taskId = readText(p.taskId);
  const sequence = count(p.sequence);
  if (!instanceId || !taskId || sequence === null || typeof p.state !== 'number') return null;
  return {
    kind,
    instanceId,
    taskId,
    sessionId: readText(p.sessionId),
    artifactRevisionId: readText(p.artifactRevisionId),
    requestId: readText(p.requestId) ?? '',
    sequence,
    state: STATE_NAMES[p.state] ?? 'unknown',
    stage: readText(p.stage),
    text: readText(p.text),
    afterSequence: count(p.afterSequence),
    textDelta: readText(p.textDelta),
    conversion: p.conversion ?? null,
    error: readText(p.error),
  };
}

function taskKey(instanceId: string, taskId: string): string {
  return `${instanceId}\u0000${taskId}`;
}

function nextEntry(
  event: TaskEvent,
  previous: TaskProgress | undefined,
  now: number,
): TaskProgress | null {
  const key = taskKey(event.instanceId, event.taskId);
  const base: TaskProgress = previous ?? {
    key,
    instanceId: event.instanceId,
    taskId: event.taskId,
    sessionId: event.sessionId,
    artifactRevisionId: event.artifactRevisionId,
    requestId: event.requestId,
    sequence: 0,
    state: event.state,
    stage: null,
    text: '',
    textComplete: event.kind === 'snapshot',
    conversion: null,
    watchError: null,
    progress: null,
    endedAt: null,
  };
  // What still comes of a task whose engine was replaced is of an engine that is gone.
  if (previous?.state === 'interrupted') return null;
  // The watch has stopped: no further event will come, so the task is no longer followed.
  if (event.kind === 'watch-error') {
    return { ...base, watchError: event.error ?? '', endedAt: base.endedAt ?? now };
  }
  // An event older than what is held says nothing new.
  if (previous && event.sequence <= previous.sequence) return null;

  let taskText = base.text;
  let textComplete = base.textComplete;
  if (event.kind === 'snapshot') {
    taskText = event.text ?? '';
    textComplete = true;
  } else if (previous?.sequence === event.afterSequence) {
    taskText += event.textDelta ?? '';
  } else {
    textComplete = false;
  }
  return {
    ...base,
    sessionId: event.sessionId ?? base.sessionId,
    artifactRevisionId: event.artifactRevisionId ?? base.artifactRevisionId,
    sequence: event.sequence,
    state: event.state,
    stage: event.stage,
    text: taskText,
    textComplete,
    conversion: event.conversion,
    endedAt: ACTIVE.has(event.state) ? null : (base.endedAt ?? now),
  };
}

// The tasks after one "sidecar-task" event, without those that ended long enough ago; the same
// map when nothing changes.
export function reduceTaskEvent(tasks: TaskMap, payload: unknown, now = Date.now()): TaskMap {
  const event = readEvent(payload);
  if (!event) return tasks;
  const key = taskKey(event.instanceId, event.taskId);
  const previous = Object.hasOwn(tasks, key) ? tasks[key] : undefined;
  const entry = nextEntry(event, previous, now);
  return dropEndedTasks(entry ? { ...tasks, [key]: entry } : tasks, now);
}

// The tasks after the engine was replaced ("sidecar-instance-changed"): every task that had not
// finished was the old engine's, also one whose watch gave up as the engine went, and ends now as
// interrupted, to linger as ended tasks do.
export function interruptTasks(tasks: TaskMap, now = Date.now()): TaskMap {
  const unfinished = Object.values(tasks).filter((t) => ACTIVE.has(t.state));
  if (unfinished.length === 0) return tasks;
  const ended = unfinished.map((t): TaskProgress => ({ ...t, state: 'interrupted', endedAt: now }));
  return { ...tasks, ...Object.fromEntries(ended.map((t) => [t.key, t])) };
}

// The tasks without those that ended at least `lingerMs` before `now`.
export function dropEndedTasks(
  tasks: TaskMap,
  now = Date.now(),
  lingerMs = ENDED_TASK_LINGER_MS,
): TaskMap {
  const all = Object.entries(tasks);
  const kept = all.filter(([, t]) => t.endedAt === null || now - t.endedAt < lingerMs);
  return kept.length === all.length ? tasks : Object.fromEntries(kept);
}
