// The editable text units of one page as boxes over it: outlined under the pointer, the selected
// one highlighted (the looks are the style sheet's), and, while its text is being edited, the
// in-place editor over it.
import { boxToView, unitFrame, unitScale } from './pageGeometry';
import type { ModelPage, ViewSize } from './pageGeometry';
import { boxOf } from './pageModel';
import type { TextUnit } from './pageModel';
import { TextEditorBox } from './TextEditorBox';

interface Props {
  units: TextUnit[];
  page: ModelPage;
  view: ViewSize;
  pageIndex: number;
  selectedUnitId: string | null;
  editingText: string | null;
  onSelectUnit: (unit: TextUnit | null, pageIndex: number) => void;
  onEditingTextChange: (text: string) => void;
  onEditingStep: (step: 'undo' | 'redo') => void;
}

const LAYER_STYLE = { position: 'absolute', inset: 0, pointerEvents: 'none' } as const;

export function TextUnitLayer(props: Props) {
  const { units, page, view, pageIndex, selectedUnitId, editingText } = props;
  const selected = units.find((unit) => unit.unit_id === selectedUnitId) ?? null;
  const selectedFrame = selected ? unitFrame(boxOf(selected), page, view) : null;
  return (
    <div className="TextUnitLayer" style={LAYER_STYLE}>
      {units.map((unit) => {
        const place = boxToView(boxOf(unit), page, view);
        if (!place) return null;
        const isSelected = unit.unit_id === selectedUnitId;
        return (
          <div
            key={unit.unit_id}
            className={'TextUnitLayer-unit' + (isSelected ? ' TextUnitLayer-selected' : '')}
            data-text-unit-id={unit.unit_id}
            title={unit.text}
            onClick={(event) => {
              event.stopPropagation();
              props.onSelectUnit(unit, pageIndex);
            }}
            style={{
              position: 'absolute',
              left: place.left - 1,
              top: place.top - 1,
              width: place.width + 2,
              height: place.height + 2,
              pointerEvents: 'auto',
            }}
          />
        );
      })}
      {selected && selectedFrame && editingText !== null && (
        <TextEditorBox
          key={selected.unit_id}
          frame={selectedFrame}
          fontPx={selected.font_size * unitScale(page, view)}
          color={selected.color}
          text={editingText}
          onChange={props.onEditingTextChange}
          onStep={props.onEditingStep}
        />
      )}
    </div>
  );
}
