// Above the pages while the drafts of the revision are restored: which draft this is of how many,
// what it does, how far its restore is, and what the user can do with it: apply its candidate,
// let it go, leave it for later, make it again, pick a missing image again, or stop restoring.
import { History, LoaderCircle, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { DraftAction } from './DraftAction';
import type { Draft } from './draftKinds';
import { missingImagesText } from './draftImages';
import type { Restoring } from './restoreFlow';
import './drafts.css';

interface DraftRestoreBarProps {
  restoring: Restoring;
  draft: Draft;
  // Whether the page view still shows the candidate restored.
  candidateShown: boolean;
  onApply: () => void;
  onDiscard: () => void;
  onLater: () => void;
  onRetry: () => void;
  onReattach: () => void;
  onStop: () => void;
}

export function DraftRestoreBar(props: DraftRestoreBarProps) {
  const { restoring, draft } = props;
  const { step } = restoring;
  const discard = <DraftAction action="draft-discard" label="放弃" onClick={props.onDiscard} />;
  const later = <DraftAction action="draft-later" label="留待以后" onClick={props.onLater} />;
  let note: string;
  let actions: ReactNode = (
    <>
      {discard}
      {later}
    </>
  );
  switch (step.status) {
    case 'preparing':
      note = '正在恢复…';
      actions = later;
      break;
    case 'applying':
      note = '正在应用…';
      actions = null;
      break;
    case 'editing':
      note = '已在文字编辑框中打开：预览并应用，或取消。';
      break;
    case 'shown':
      if (props.candidateShown) {
        note =
          step.warnings.length > 0
            ? `页面中显示的是恢复的修改，有 ${step.warnings.length} 条提示：${step.warnings[0] ?? ''}`
            : '页面中显示的是恢复的修改。';
        actions = (
          <>
            {discard}
            {later}
            <DraftAction
              action="draft-apply"
              label={step.warnings.length > 0 ? '确认并应用' : '应用'}
              primary
              onClick={props.onApply}
            />
          </>
        );
      } else {
        note = '恢复的修改已被页面上的其他预览替换。';
        actions = (
          <>
            {discard}
            {later}
            <DraftAction action="draft-retry" label="重新预览" primary onClick={props.onRetry} />
          </>
        );
      }
      break;
    case 'images-missing':
      note = step.refused ?? missingImagesText(step.missing);
      actions = (
        <>
          {discard}
          {later}
          <DraftAction
            action="draft-reattach"
            label="选择图片…"
            primary
            onClick={props.onReattach}
          />
        </>
      );
      break;
    case 'failed':
      note = step.message;
      actions = (
        <>
          {discard}
          {later}
          <DraftAction action="draft-retry" label="重试" onClick={props.onRetry} />
        </>
      );
      break;
  }
  return (
    <div
      className="editbar draft-restore-bar"
      role="toolbar"
      aria-label="恢复草稿"
      data-draft-restore={draft.kind}
      data-draft-step={step.status}
      data-draft-index={restoring.index}
    >
      <History size={16} aria-hidden />
      <span className="editbar-label">
        恢复草稿 {restoring.index + 1}/{restoring.queue.length}：{draft.label}
      </span>
      <span
        className={
          step.status === 'failed' || step.status === 'images-missing'
            ? 'editbar-warning'
            : 'draft-restore-note'
        }
        title={note}
        data-draft-note=""
      >
        {(step.status === 'preparing' || step.status === 'applying') && (
          <LoaderCircle className="spin" size={14} aria-hidden />
        )}
        {note}
      </span>
      <span className="editbar-spacer" />
      {actions}
      <button
        type="button"
        className="panel__icon-button"
        data-action="draft-stop"
        title="停止恢复（其余草稿保留）"
        aria-label="停止恢复"
        onClick={props.onStop}
      >
        <X size={15} aria-hidden />
      </button>
    </div>
  );
}
