// A button of the toolbar: an icon named by its label, its key in the tooltip (the page's own, see
// TooltipLayer), pressed where it switches something on.
import type { ReactNode } from 'react';

interface ToolButtonProps {
  action: string;
  label: string;
  keys?: string;
  disabled?: boolean;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
}

export function ToolButton(props: ToolButtonProps) {
  const title = props.keys ? `${props.label}（${props.keys}）` : props.label;
  return (
    <button
      type="button"
      className={props.pressed ? 'toolbar-button pressed' : 'toolbar-button'}
      data-action={props.action}
      data-tip={title}
      aria-label={props.label}
      aria-pressed={props.pressed}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}
