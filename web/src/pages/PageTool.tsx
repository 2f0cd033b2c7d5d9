// One tool of the page panel's toolbar: an icon button named by its label.
import type { ReactNode } from 'react';

export function PageTool(props: {
  action: string;
  label: string;
  disabled: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="pagepanel-tool"
      data-action={props.action}
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}
