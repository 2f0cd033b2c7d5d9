// What the workbench shows with no document open: open or create one, and whether the PDF engine
// answers.
import { FilePlus, FolderOpen } from 'lucide-react';
import { HealthLine } from './HealthLine';
import type { SidecarHealth } from './useSidecarHealth';

interface StartScreenProps {
  health: SidecarHealth;
  onOpen: () => void;
  onCreate: () => void;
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
