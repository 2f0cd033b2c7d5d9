// Runs the conversion the Word dialog follows: the start, the status asked every second while
// the task runs (the events may be missed, and a task that reports no stage sends none), the
// events of its "sidecar-task" watch, and the cancel, sent once the task's id is known. A dialog
// that closes while its task runs stops the task: nobody would collect its result. One that
// closes while the start is still unanswered does not wait for it (wordStart.ts).
import { useCallback, useEffect, useReducer, useRef } from 'react';
import type { DocumentCaller } from '../documents/types';
import { useBridgeEvent } from '../shared/useBridgeEvent';
import { newUuid } from '../shared/uuid';
import { useLatest } from '../panels/useLatest';
import { noConversion, reduceConversion, type ConversionState } from './wordConversion';
import { startWordTask, type WordStart } from './wordStart';
import { readConversionEvent, readWordTask } from './wordTask';

// What a start or status answer that was dropped means: the document left the revision or the
// session the conversion was made for.
export const DOCUMENT_MOVED_ON = 'document_moved_on';

const STATUS_INTERVAL_MS = 1000;

export interface WordConversion {
  state: ConversionState;
  start: (request: (requestId: string) => Record<string, unknown>) => void;
  cancel: () => void;
  reset: () => void;
}

export function useWordConversion(call: DocumentCaller, sessionId: string): WordConversion {
  const [state, dispatch] = useReducer(reduceConversion, noConversion);
  const live = useRef(true);
  // The request whose cancel went out: it goes once.
  const cancelSent = useRef<string | null>(null);

  const sendCancel = useCallback(
    (requestId: string, taskId: string) => {
      if (cancelSent.current === requestId) return;
      cancelSent.current = requestId;
      call('editor_word_cancel', readWordTask, { sessionId, taskId }).then(
        (task) => {
          if (live.current && task !== undefined) dispatch({ type: 'reported', requestId, task });
        },
        (error: unknown) => {
          cancelSent.current = null;
          if (live.current) dispatch({ type: 'cancel-failed', requestId, error });
        },
      );
    },
    [call, sessionId],
  );

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const leaving = useLatest({ state, sendCancel });
  useEffect(
    () => () => {
      const last = leaving.current;
      const { running, requestId, task } = last.state;
      if (running && requestId !== null && task) last.sendCancel(requestId, task.taskId);
    },
    [leaving],
  );

  // The start still waiting for its answer, left when the dialog goes or another start begins.
  const pendingStart = useRef<WordStart | null>(null);
  useEffect(() => () => pendingStart.current?.leave(), []);

  const start = useCallback(
    (request: (requestId: string) => Record<string, unknown>) => {
      const requestId = newUuid();
      dispatch({ type: 'started', requestId });
      pendingStart.current?.leave();
      pendingStart.current = startWordTask(
        call,
        sessionId,
        request(requestId),
        {
          reported: (task) => {
            if (task === undefined)
              dispatch({ type: 'failed', requestId, error: DOCUMENT_MOVED_ON, from: 'start' });
            else dispatch({ type: 'reported', requestId, task });
          },
          failed: (error) => dispatch({ type: 'failed', requestId, error, from: 'start' }),
        },
        (taskId) => sendCancel(requestId, taskId),
      );
    },
    [call, sessionId, sendCancel],
  );

  useBridgeEvent('sidecar-task', (payload) => {
    const requestId = state.requestId;
    if (requestId === null) return;
    const event = readConversionEvent(payload, requestId);
    if (!event) return;
    if (event.task) dispatch({ type: 'reported', requestId, task: event.task });
    else if (event.stage) dispatch({ type: 'staged', requestId, stage: event.stage });
    if (event.ended) dispatch({ type: 'task-ended', requestId, ended: event.ended });
  });

  // The status, asked again a second after each answer while the task runs.
  const { requestId, running } = state;
  const taskId = state.task?.taskId ?? null;
  useEffect(() => {
    if (!running || requestId === null || taskId === null) return;
    const timer = window.setTimeout(() => {
      call('editor_word_status', readWordTask, { sessionId, taskId }).then(
        (task) => {
          if (!live.current) return;
          if (task === undefined)
            dispatch({ type: 'failed', requestId, error: DOCUMENT_MOVED_ON, from: 'status' });
          else dispatch({ type: 'reported', requestId, task });
        },
        (error: unknown) => {
          if (live.current) dispatch({ type: 'failed', requestId, error, from: 'status' });
        },
      );
    }, STATUS_INTERVAL_MS);
    return () => window.clearTimeout(timer);
  }, [call, sessionId, running, requestId, taskId, state.task]);

  // The cancel goes out as soon as there is a task to name.
  useEffect(() => {
    if (state.cancelAsked && running && requestId !== null && taskId !== null)
      sendCancel(requestId, taskId);
  }, [sendCancel, state.cancelAsked, running, requestId, taskId]);

  const cancel = useCallback(() => dispatch({ type: 'cancel-asked' }), []);
  const reset = useCallback(() => dispatch({ type: 'reset' }), []);
  return { state, start, cancel, reset };
}
