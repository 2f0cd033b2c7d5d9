// Running engine tasks as their "sidecar-task" events tell them; an ended task stays a moment to
// show how it ended. A task of an engine that was replaced ends with it.
import { useEffect, useState } from 'react';
import { useBridgeEvent } from '../../shared/useBridgeEvent';
import {
  dropEndedTasks,
  ENDED_TASK_LINGER_MS,
  interruptTasks,
  reduceTaskEvent,
  type TaskMap,
} from '../../tasks/taskProgress';

export function useTasks(): TaskMap {
  const [tasks, setTasks] = useState<TaskMap>({});
  useBridgeEvent('sidecar-task', (payload) =>
    setTasks((current) => reduceTaskEvent(current, payload)),
  );
  useBridgeEvent('sidecar-instance-changed', () => setTasks((current) => interruptTasks(current)));
  const anyEnded = Object.values(tasks).some((t) => t.endedAt !== null);
  useEffect(() => {
    if (!anyEnded) return;
    const timer = window.setInterval(
      () => setTasks((current) => dropEndedTasks(current)),
      ENDED_TASK_LINGER_MS / 4,
    );
    return () => window.clearInterval(timer);
  }, [anyEnded]);
  return tasks;
}
