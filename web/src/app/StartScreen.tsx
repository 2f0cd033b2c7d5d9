// What the workbench shows with no document open: open or create one, and whether the PDF engine
// answers.
import { FilePlus, FolderOpen } from 'lucide-react';
import type { SidecarHealth } from './useSidecarHealth';

interface StartScreenProps {
  health: SidecarHealth;
  onOpen: () => void;
  onCreate: () => void;
}

function HealthLine({ health }: { health: SidecarHealth }) {
  if (health.state === 'checking')
    return <span className="start-health checking">正在连接 PDF 引擎…</span>;
  if (health.state === 'ok') {
    return (
      <span className="start-health ok">PDF 引擎运行正常（版本 {health.serviceVersion}）</span>
    );
  }
  return <span className="start-health failed">PDF 引擎不可用：{health.message}</span>;
}

export function StartScreen({ health, onOpen, onCreate }: StartScreenProps) {
  return (
    <div className="start">
      <div className="start-card">
        <h1 className="start-title">Wendle PDF 工作台</h1>
        <p className="start-subtitle">打开 PDF 文件开始编辑，或将文件拖放到窗口中。</p>
        <div className="start-actions">
          <button type="button" className="start-action" data-action="open" onClick={onOpen}>
            <FolderOpen size={28} aria-hidden />
            <span>打开文件</span>
          </button>
          <button
            type="button"
            className="start-action"
            data-action="create-blank"
            onClick={onCreate}
          >
            <FilePlus size={28} aria-hidden />
            <span>新建空白文档</span>
          </button>
        </div>
        <HealthLine health={health} />
      </div>
    </div>
  );
}
