// A number field that hands on only numbers; what the user is typing stays in the field.
export function NumberField(props: {
  label: string;
  // A short mark before the field ("X"), where two fields share a row.
  prefix?: string;
  value: number;
  step: number;
  min?: number;
  max?: number;
  unit: string;
  disabled: boolean;
  onChange: (value: number) => void;
}) {
  return (
    <span className="wm-number">
      {props.prefix && <span className="wm-unit">{props.prefix}</span>}
      <input
        type="number"
        aria-label={props.label}
        value={Number.isFinite(props.value) ? props.value : ''}
        step={props.step}
        min={props.min}
        max={props.max}
        disabled={props.disabled}
        onChange={(e) => {
          const n = e.target.valueAsNumber;
          if (Number.isFinite(n)) props.onChange(n);
        }}
      />
      <span className="wm-unit">{props.unit}</span>
    </span>
  );
}
