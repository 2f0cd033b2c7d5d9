// One of the draft restore bar's buttons.
export function DraftAction(props: {
  action: string;
  label: string;
  primary?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={props.primary ? 'button primary' : 'button'}
      data-action={props.action}
      onClick={props.onClick}
    >
      {props.label}
    </button>
  );
}
