// The engine's tasks, one small bar each, at the foot of the window.
import type { TaskMap, TaskProgress } from '../../tasks/taskProgress';

const kStateText: Record<TaskProgress['state'], string> = {
  queued: '排队中',
  running: '进行中',
  cancelling: '正在取消',
  completed: '已完成',
  failed: '失败',
  cancelled: '已取消',
  unknown: '状态未知',
  interrupted: '引擎已重启，任务已中断',
};

// The stages the engine's tasks name (Word conversion, watermark analysis and search), in the
// user's words; another stage is shown as it comes.
const kStageText: Readonly<Record<string, string>> = {
  parsing: '解析页面',
  writing: '生成 Word 文档',
  analysing: '分析水印',
  searching: '查找相似水印',
};

function percentOf(task: TaskProgress): number | null {
  if (task.progress === null) return null;
  return Math.round(Math.min(1, Math.max(0, task.progress)) * 100);
}

export function TaskStrip({ tasks }: { tasks: TaskMap }) {
  const shown = Object.values(tasks);
  if (shown.length === 0) return null;
  return (
    <div className="taskstrip" aria-live="polite">
      {shown.map((task) => {
        const percent = task.endedAt === null ? percentOf(task) : 100;
        return (
          <div key={task.key} className={`taskstrip-task ${task.state}`} data-task-id={task.taskId}>
            <span className="taskstrip-name">
              {task.stage === null ? '后台任务' : (kStageText[task.stage] ?? task.stage)} ·{' '}
              {kStateText[task.state]}
            </span>
            <span className="taskstrip-bar">
              <span
                className={percent === null ? 'taskstrip-fill indeterminate' : 'taskstrip-fill'}
                style={percent === null ? undefined : { width: `${percent}%` }}
              />
            </span>
            {task.endedAt === null && percent !== null && (
              <span className="taskstrip-percent">{percent}%</span>
            )}
          </div>
        );
      })}
    </div>
  );
}
