// The frame every dialog of the workbench shares: a modal card over a dimmed window that holds the
// keyboard's focus while it is open, closed by Escape when it may be closed (only the topmost one,
// when one opened over another).
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { useFocusTrap } from './useFocusTrap';

interface DialogProps {
  name: string;
  title: string;
  onClose?: () => void;
  children: ReactNode;
  actions: ReactNode;
}

export function Dialog({ name, title, onClose, children, actions }: DialogProps) {
  const card = useRef<HTMLDivElement | null>(null);
  useFocusTrap(card);
  // Listening from the commit on, before the dialog is painted: an effect after the paint would
  // miss an Escape pressed as soon as the dialog shows (a loaded machine paints long before it).
  useLayoutEffect(() => {
    if (!onClose) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const open = document.querySelectorAll('[role="dialog"][aria-modal="true"]');
      if (open[open.length - 1] === card.current) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div className="dialog-backdrop">
      <div
        ref={card}
        className="dialog"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        data-dialog={name}
      >
        <h2 className="dialog-title">{title}</h2>
        <div className="dialog-body">{children}</div>
        <div className="dialog-actions">{actions}</div>
      </div>
    </div>
  );
}
