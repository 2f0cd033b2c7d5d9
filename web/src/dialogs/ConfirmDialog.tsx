// A question with two answers, such as closing a tab with unsaved edits, with what the question
// is about shown under it.
import type { ReactNode } from 'react';
import { Dialog } from './Dialog';

interface ConfirmDialogProps {
  name: string;
  title: string;
  text: string;
  confirmLabel: string;
  cancelLabel?: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
  // Escape, when it should do less than the cancel button.
  onDismiss?: () => void;
  children?: ReactNode;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <Dialog
      name={props.name}
      title={props.title}
      onClose={props.onDismiss ?? props.onCancel}
      actions={
        <>
          <button
            type="button"
            className="button"
            data-action="confirm-cancel"
            onClick={props.onCancel}
          >
            {props.cancelLabel ?? '取消'}
          </button>
          <button
            type="button"
            className={props.danger ? 'button danger' : 'button primary'}
            data-action="confirm-ok"
            onClick={props.onConfirm}
          >
            {props.confirmLabel}
          </button>
        </>
      }
    >
      <p className="dialog-text">{props.text}</p>
      {props.children}
    </Dialog>
  );
}
