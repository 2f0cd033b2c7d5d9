// The one conversion the Word dialog follows, from its start to its end: the task as the newest
// report has it (the start's answer, a status answer, a "sidecar-task" event), the stage the
// events tell in between, and whether the user asked to stop it. Reports of an earlier start are
// dropped: each start has its own request id.
import { isWordTaskRunning, laterTask, type WordTask } from './wordTask';

export interface ConversionState {
  requestId: string | null;
  task: WordTask | null;
  stage: string | null;
  running: boolean;
  cancelAsked: boolean;
  // What ended it without a record to say so: the start failed, or the engine's task failed or
  // was cancelled.
  error: unknown;
  ended: 'failed' | 'cancelled' | null;
}

export const noConversion: ConversionState = {
  requestId: null,
  task: null,
  stage: null,
  running: false,
  cancelAsked: false,
  error: null,
  ended: null,
};

export type ConversionAction =
  | { type: 'started'; requestId: string }
  | { type: 'reported'; requestId: string; task: WordTask }
  | { type: 'staged'; requestId: string; stage: string }
  | { type: 'task-ended'; requestId: string; ended: 'failed' | 'cancelled' }
  // A start that fails once the task's record is known leaves the task to its status requests: a
  // start may be answered only when the task ends, and give up before that.
  | { type: 'failed'; requestId: string; error: unknown; from: 'start' | 'status' }
  | { type: 'cancel-asked' }
  // The task goes on; the user may ask again.
  | { type: 'cancel-failed'; requestId: string; error: unknown }
  | { type: 'reset' };

export function reduceConversion(
  state: ConversionState,
  action: ConversionAction,
): ConversionState {
  if (action.type === 'reset') return noConversion;
  if (action.type === 'started')
    return { ...noConversion, requestId: action.requestId, running: true };
  if (action.type === 'cancel-asked')
    return state.running ? { ...state, cancelAsked: true } : state;
  if (action.requestId !== state.requestId) return state;
  switch (action.type) {
    case 'reported': {
      const task = laterTask(state.task, action.task);
      const running = isWordTaskRunning(task);
      return { ...state, task, stage: task.stage, running, ended: running ? null : state.ended };
    }
    case 'staged':
      return state.running ? { ...state, stage: action.stage } : state;
    case 'task-ended':
      // With a task known, its own record (asked for next) says how it ended.
      return state.running && !state.task
        ? { ...state, running: false, ended: action.ended }
        : state;
    case 'failed':
      if (!state.running || (action.from === 'start' && state.task)) return state;
      return { ...state, running: false, error: action.error };
    case 'cancel-failed':
      return state.running ? { ...state, cancelAsked: false, error: action.error } : state;
  }
}

// The stage the dialog names: while it runs, the newest one told; at its end, the record's.
export function shownStage(state: ConversionState): string | null {
  if (state.running) return state.stage ?? state.task?.stage ?? 'queued';
  return state.task?.stage ?? state.ended;
}

// Whether stopping leaves the dialog at once: until the engine has named the task there is
// nothing to cancel, and the start may never be answered. Its answer is then cancelled when it
// names a task still running (wordStart.ts).
export function stopLeaves(state: ConversionState): boolean {
  return state.running && state.task === null;
}
