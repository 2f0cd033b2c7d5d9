// The pages a watermark tool works on: a choice among a few ways of naming them and, for "typed",
// the list the user types. Beside the choice stands what the tool does with those pages, if
// anything (the removal workspace's analyse button).
import type { ReactNode } from 'react';
import { Row } from './Row';

interface Props<T extends string> {
  label: string;
  // What a screen reader says of the choice and of the typed list.
  choiceLabel: string;
  typedLabel: string;
  // The choice's "data-wm-field", where tests or drafts name it.
  field?: string;
  choices: readonly (readonly [T, string])[];
  choice: T;
  typed: string;
  disabled: boolean;
  onChange: (choice: T, typed: string) => void;
  children?: ReactNode;
}

export function PageChoiceField<T extends string>(props: Props<T>) {
  const { choice, typed, disabled, onChange } = props;
  return (
    <>
      <Row label={props.label}>
        <select
          className="wm-select"
          aria-label={props.choiceLabel}
          data-wm-field={props.field}
          value={choice}
          disabled={disabled}
          onChange={(e) => {
            const picked = props.choices.find(([value]) => value === e.target.value);
            if (picked) onChange(picked[0], typed);
          }}
        >
          {props.choices.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
        {props.children}
      </Row>
      {choice === 'typed' && (
        <Row label="">
          <input
            type="text"
            className="wm-text"
            aria-label={props.typedLabel}
            placeholder="例如 1-3, 5"
            value={typed}
            disabled={disabled}
            onChange={(e) => onChange(choice, e.target.value)}
          />
        </Row>
      )}
    </>
  );
}
