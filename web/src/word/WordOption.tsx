// One choice of a group ("word-pages", "word-mode"), known to tests as data-<group>="<value>".
import type { ReactNode } from 'react';

export function WordOption(props: {
  group: 'word-pages' | 'word-mode';
  value: string;
  checked: boolean;
  onChoose: () => void;
  children: ReactNode;
}) {
  return (
    <label className="word-option">
      <input
        type="radio"
        name={props.group}
        {...{ [`data-${props.group}`]: props.value }}
        checked={props.checked}
        onChange={props.onChoose}
      />
      {props.children}
    </label>
  );
}
