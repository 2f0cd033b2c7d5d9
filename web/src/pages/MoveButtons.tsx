// The up and down buttons of an entry of an ordered list: `action` names them ("<action>-up",
// "<action>-down"); the first cannot go up nor the last down.
import { ArrowDown, ArrowUp } from 'lucide-react';

interface Props {
  action: string;
  index: number;
  count: number;
  disabled: boolean;
  onMove: (by: -1 | 1) => void;
}

export function MoveButtons({ action, index, count, disabled, onMove }: Props) {
  return (
    <>
      <button
        type="button"
        className="icon-button"
        title="上移"
        aria-label="上移"
        data-action={`${action}-up`}
        disabled={disabled || index === 0}
        onClick={() => onMove(-1)}
      >
        <ArrowUp size={14} />
      </button>
      <button
        type="button"
        className="icon-button"
        title="下移"
        aria-label="下移"
        data-action={`${action}-down`}
        disabled={disabled || index === count - 1}
        onClick={() => onMove(1)}
      >
        <ArrowDown size={14} />
      </button>
    </>
  );
}
