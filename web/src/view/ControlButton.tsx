// A button of the page view's controls: an icon named by its label, pressed where it is the
// zoom in force.
import type { ReactNode } from 'react';

interface ButtonProps {
  label: string;
  disabled?: boolean;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
}

export function ControlButton({ label, disabled, pressed, onClick, children }: ButtonProps) {
  return (
    <button
      type="button"
      className={'ViewControls-button' + (pressed ? ' ViewControls-active' : '')}
      data-tip={label}
      aria-label={label}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
