// The workbench's toolbar: files, history, the view's zoom and page controls, the page count,
// the side panels' switches and the account. Each button's tooltip names its key.
import {
  Bot,
  CircleUserRound,
  Droplets,
  FilePlus,
  FileText,
  FolderOpen,
  PanelLeft,
  PanelRight,
  Redo2,
  Save,
  SaveAll,
  Undo2,
} from 'lucide-react';
import type { OpenDocument } from '../../documents/types';
import type { AccountState } from '../../settings/useAccount';
import { ViewControls } from '../../view';
import type { Zoom } from '../../view';
import { SHORTCUT_KEYS as KEYS } from '../keys/useShortcuts';
import { ToolButton } from './ToolButton';

interface ToolbarProps {
  doc: OpenDocument | null;
  busy: boolean;
  zoom: Zoom;
  currentPage: number;
  showThumbnails: boolean;
  showPanel: boolean;
  watermarksOpen: boolean;
  agentOpen: boolean;
  account: AccountState;
  onOpen: () => void;
  onCreate: () => void;
  onSave: () => void;
  onSaveAs: () => void;
  onUndo: () => void;
  onRedo: () => void;
  onExportWord: () => void;
  onWatermarks: () => void;
  onAgent: () => void;
  onZoomChange: (z: Zoom) => void;
  onGoToPage: (i: number) => void;
  onToggleThumbnails: () => void;
  onTogglePanel: () => void;
  onSettings: () => void;
}

function accountLabel(account: AccountState): string {
  if (account.status === 'signed-in')
    return `账户与设置：已登录${account.name ? `（${account.name}）` : ''}`;
  if (account.status === 'signed-out') return '账户与设置：未登录';
  return '账户与设置';
}

const ICON = { size: 16, strokeWidth: 1.75 };

export function Toolbar(props: ToolbarProps) {
  const { doc, busy } = props;
  return (
    <header className="toolbar">
      <div className="toolbar-group">
        <ToolButton action="open" label="打开" keys={KEYS.open} onClick={props.onOpen}>
          <FolderOpen {...ICON} />
        </ToolButton>
        <ToolButton
          action="create-blank"
          label="新建空白文档"
          keys={KEYS.createBlank}
          onClick={props.onCreate}
        >
          <FilePlus {...ICON} />
        </ToolButton>
        <ToolButton
          action="save"
          label="保存"
          keys={KEYS.save}
          disabled={!doc || busy}
          onClick={props.onSave}
        >
          <Save {...ICON} />
        </ToolButton>
        <ToolButton
          action="save-as"
          label="另存为"
          keys={KEYS.saveAs}
          disabled={!doc || busy}
          onClick={props.onSaveAs}
        >
          <SaveAll {...ICON} />
        </ToolButton>
      </div>
      <span className="toolbar-separator" />
      <div className="toolbar-group">
        <ToolButton
          action="undo"
          label="撤销"
          keys={KEYS.undo}
          disabled={!doc?.canUndo || busy}
          onClick={props.onUndo}
        >
          <Undo2 {...ICON} />
        </ToolButton>
        <ToolButton
          action="redo"
          label="重做"
          keys={KEYS.redo}
          disabled={!doc?.canRedo || busy}
          onClick={props.onRedo}
        >
          <Redo2 {...ICON} />
        </ToolButton>
      </div>
      <span className="toolbar-separator" />
      <div className="toolbar-group">
        <ToolButton
          action="export-word"
          label="导出为 Word"
          keys={KEYS.exportWord}
          disabled={!doc || busy}
          onClick={props.onExportWord}
        >
          <FileText {...ICON} />
        </ToolButton>
        <ToolButton
          action="watermarks"
          label="水印"
          keys={KEYS.watermarks}
          pressed={props.watermarksOpen}
          disabled={!doc}
          onClick={props.onWatermarks}
        >
          <Droplets {...ICON} />
        </ToolButton>
        {__WENDLE_AGENT_PANEL__ && (
          <ToolButton
            action="agent"
            label="智能助手"
            pressed={props.agentOpen}
            disabled={!doc}
            onClick={props.onAgent}
          >
            <Bot {...ICON} />
          </ToolButton>
        )}
      </div>
      {doc && <span className="toolbar-separator" />}
      {doc && (
        <ViewControls
          zoom={props.zoom}
          onZoomChange={props.onZoomChange}
          currentPage={props.currentPage}
          pageCount={doc.pageCount}
          onGoToPage={props.onGoToPage}
        />
      )}
      <span className="toolbar-pages" data-page-count={doc ? doc.pageCount : 0}>
        {doc ? `共 ${doc.pageCount} 页` : ''}
      </span>
      <span className="toolbar-spacer" />
      <div className="toolbar-group">
        <ToolButton
          action="toggle-thumbnails"
          label="缩略图"
          keys={KEYS.toggleThumbnails}
          pressed={props.showThumbnails}
          disabled={!doc}
          onClick={props.onToggleThumbnails}
        >
          <PanelLeft {...ICON} />
        </ToolButton>
        <ToolButton
          action="toggle-panel"
          label="侧边面板"
          keys={KEYS.togglePanel}
          pressed={props.showPanel}
          disabled={!doc}
          onClick={props.onTogglePanel}
        >
          <PanelRight {...ICON} />
        </ToolButton>
        <span className="toolbar-separator" />
        <ToolButton
          action="settings"
          label={accountLabel(props.account)}
          keys={KEYS.settings}
          onClick={props.onSettings}
        >
          <CircleUserRound {...ICON} />
          <span
            className={`toolbar-account ${props.account.status}`}
            data-account-state={props.account.status}
            aria-hidden
          />
        </ToolButton>
      </div>
    </header>
  );
}
