// The editable text units of one page as boxes over it: outlined under the pointer, the selected
// one highlighted (the looks are the style sheet's), and, while its text is being edited, the
// in-place editor over it.
import { readPoint } from '../bridge/replyReader';
import { boxToView, unitFrame, unitScale } from './pageGeometry';
import type { ModelPage, ViewSize } from './pageGeometry';
import { boxOf } from './pageModel';
import type { TextUnit } from './pageModel';
import { TextEditorBox } from './TextEditorBox';
import { unitFontLook, unitFontProgram } from './unitFont';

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

// How far below the top of its box the unit's first baseline lies, in page units; null when the
// model gives no origin inside the box.
function baselineOf(unit: TextUnit): number | null {
  const origin = readPoint(unit.origin);
  const top = Math.min(unit.bbox.y0, unit.bbox.y1);
  const depth = origin ? origin[1] - top : NaN;
  return depth >= 0 && depth <= Math.abs(unit.bbox.y1 - unit.bbox.y0) ? depth : null;
}

// How far the text of the page reaches to the right of `unit`'s start, in page units: the right
// margin of its column as the page's units show it.
function roomOf(unit: TextUnit, units: TextUnit[]): number {
  const start = Math.min(unit.bbox.x0, unit.bbox.x1);
  const right = Math.max(...units.map((other) => Math.max(other.bbox.x0, other.bbox.x1)));
  return right - start;
}

export function TextUnitLayer(props: Props) {
  const { units, page, view, pageIndex, selectedUnitId, editingText } = props;
  const selected = units.find((unit) => unit.unit_id === selectedUnitId) ?? null;
  const selectedFrame = selected ? unitFrame(boxOf(selected), page, view) : null;
  const scale = unitScale(page, view);
  const baseline = selected ? baselineOf(selected) : null;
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
          fontPx={selected.font_size * scale}
          color={selected.color}
          text={editingText}
          unitText={selected.text}
          look={unitFontLook(selected)}
          programId={unitFontProgram(selected)}
          baselinePx={baseline === null ? null : baseline * scale}
          maxWidthPx={roomOf(selected, units) * scale}
          onChange={props.onEditingTextChange}
          onStep={props.onEditingStep}
        />
      )}
    </div>
  );
}
