// Over a page while a panel asks for a place on it: a click places a box of the asked size
// centred there, a drag draws the box; the panel hears the page and the box in page units.
import { useRef, useState } from 'react';
import type { PointerEvent } from 'react';
import type { ModelPage, ViewSize } from './pageGeometry';
import { boxAround, boxBetween, pointFromView, type PlacementRequest } from './placement';

interface Props {
  request: PlacementRequest;
  pageIndex: number;
  page: ModelPage;
  view: ViewSize;
}

const LAYER_STYLE = { position: 'absolute', inset: 0, zIndex: 4, cursor: 'crosshair' } as const;

export function PlacementLayer({ request, pageIndex, page, view }: Props) {
  const layer = useRef<HTMLDivElement | null>(null);
  const [drag, setDrag] = useState<{ from: [number, number]; to: [number, number] } | null>(null);

  const at = (event: PointerEvent): [number, number] => {
    const box = layer.current?.getBoundingClientRect();
    return box ? [event.clientX - box.left, event.clientY - box.top] : [0, 0];
  };

  const finish = (event: PointerEvent) => {
    const from = drag?.from ?? at(event);
    setDrag(null);
    const start = pointFromView(from[0], from[1], page, view);
    const end = pointFromView(...at(event), page, view);
    const rect = boxBetween(start, end, page) ?? boxAround(end, request.size, page);
    request.onPlaced({ pageIndex, rect });
  };

  const shown = drag && {
    left: Math.min(drag.from[0], drag.to[0]),
    top: Math.min(drag.from[1], drag.to[1]),
    width: Math.abs(drag.to[0] - drag.from[0]),
    height: Math.abs(drag.to[1] - drag.from[1]),
  };
  return (
    <div
      ref={layer}
      className="PlacementLayer"
      data-placement-page={pageIndex}
      style={LAYER_STYLE}
      onPointerDown={(event) => {
        event.stopPropagation();
        event.currentTarget.setPointerCapture(event.pointerId);
        const point = at(event);
        setDrag({ from: point, to: point });
      }}
      onPointerMove={(event) => {
        if (drag) setDrag({ ...drag, to: at(event) });
      }}
      onPointerUp={(event) => {
        event.stopPropagation();
        finish(event);
      }}
      onClick={(event) => event.stopPropagation()}
    >
      {shown && <div className="PlacementLayer-box" style={{ position: 'absolute', ...shown }} />}
    </div>
  );
}
