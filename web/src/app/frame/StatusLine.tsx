// The foot of the window: the latest message (an error in readable words, or a confirmation), the
// engine's health and the running tasks.
import { CircleAlert } from 'lucide-react';
import type { TaskMap } from '../../tasks/taskProgress';
import type { StatusMessage } from '../shown/statusMessage';
import { TaskStrip } from './TaskStrip';
import type { SidecarHealth } from './useSidecarHealth';

interface StatusLineProps {
  message: StatusMessage | null;
  health: SidecarHealth;
  tasks: TaskMap;
  onDismiss: () => void;
}

export function StatusLine({ message, health, tasks, onDismiss }: StatusLineProps) {
  return (
    <footer className="statusline">
      <div
        className={message?.error ? 'statusline-message error' : 'statusline-message'}
        data-status={message?.text ?? ''}
        role="status"
        onClick={onDismiss}
      >
        {message?.error && <CircleAlert size={14} aria-hidden />}
        <span title={message?.text}>{message?.text ?? '就绪'}</span>
      </div>
      <TaskStrip tasks={tasks} />
      <div
        className={`statusline-health ${health.state}`}
        title={health.state === 'failed' ? health.message : undefined}
      >
        <span className="statusline-dot" aria-hidden />
        {health.state === 'ok'
          ? '引擎正常'
          : health.state === 'checking'
            ? '正在连接引擎'
            : '引擎不可用'}
      </div>
    </footer>
  );
}
