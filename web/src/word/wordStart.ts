// A conversion's start, whose answer may come long after it was asked, or never: the shell
// answers once the engine's task carries the conversion's record, and an engine that never
// reports it leaves the start waiting until the shell gives up on that engine. The dialog never
// waits for it. Once the user has left, the answer no longer reaches the dialog, and a task it
// names as still running is cancelled: nobody would collect its result.
import type { DocumentCaller } from '../documents/types';
import { isWordTaskRunning, readWordTask, type WordTask } from './wordTask';

export interface WordStartListener {
  // The task as the shell reported it; undefined when the document has moved on since the start.
  reported: (task: WordTask | undefined) => void;
  failed: (error: unknown) => void;
}

export interface WordStart {
  // From now on the answer, whenever it comes, goes to nobody.
  leave: () => void;
}

export function startWordTask(
  call: DocumentCaller,
  sessionId: string,
  request: Record<string, unknown>,
  listener: WordStartListener,
  cancel: (taskId: string) => void,
): WordStart {
  let left = false;
  // The task the shell named, kept although the document caller drops an answer once the
  // document has moved on: that task runs all the same, and nobody follows it then either.
  let named: WordTask | undefined;
  const read = (reply: unknown) => {
    named = readWordTask(reply);
    return named;
  };
  call('editor_word_start', read, { sessionId, request }).then(
    (task) => {
      const followed = !left && task !== undefined;
      if (!followed && named && isWordTaskRunning(named)) cancel(named.taskId);
      if (!left) listener.reported(task);
    },
    (error: unknown) => {
      if (!left) listener.failed(error);
    },
  );
  return {
    leave: () => {
      left = true;
    },
  };
}
